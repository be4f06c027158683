#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QDialog>

#include "quiz/QuizView.h"
#include "search/SearchView.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class MessageBoxes;
class QuizControls;
class SetUpEvents;

// The main window as a form: every control with its layout, stacking and tab order, the
// screens that write captions and states onto it, the info box and the exit. It reads no
// files and plays nothing. The quiz and the song search see it only as their views, and hear
// the player through the quiz's input; the folder chooser is its child dialog.
//
// A QDialog serves as the top-level window because it gives the classic default and cancel
// buttons: Enter clicks cmdRechts unless a button has the focus, Escape clicks cmdLinks.
class FrmMain final : public QDialog, public QuizView, public SearchView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmMain)

public:
    // Creates every control in its state at start and runs the Load handler (writes the welcome
    // text). Show it with show(). The info box is shown through boxes.
    explicit FrmMain(MessageBoxes& boxes, QWidget* parent = nullptr);
    ~FrmMain() override;

    Pointer mousePointer() const { return m_pointer; }
    void setMousePointer(Pointer pointer) override;

    // Screens: each writes exactly what its row names and leaves everything else as it is.
    // Welcome: the welcome text in lblOben (the rest is the window's state at start).
    void showWelcomeScreen();
    // Searching: headline, texts (naming indexFile, the index's absolute path, as the file to
    // delete), the focus on the window itself (so Enter clicks nothing), cmdRechts disabled,
    // hourglass pointer.
    void showSearchingScreen(const QString& indexFile) override;
    void enableCmdRechts() override;
    // Search done: headline, texts, cmdRechts enabled and focused, default pointer.
    void showSearchDoneScreen() override;
    // No files: headline, texts, cmdLinks "&Abbrechen", cmdRechts enabled and focused, default
    // pointer.
    void showNoFilesScreen() override;
    // Search cancelled: headline, texts, cmdLinks "&Beenden", in that order.
    void showSearchCancelledScreen();
    // List not created (the listing could not create or write the index at indexPath, for the
    // system's reason): headline, texts, cmdLinks "&Beenden", cmdRechts enabled and focused,
    // default pointer.
    void showListNotCreatedScreen(const QString& indexPath, const QString& reason,
                                  ListLoss loss) override;
    void showListBusyScreen(const QString& indexPath) override;
    // Quiz: headline, lower text, cmdLinks and cmdRechts captions, the answer buttons enabled,
    // the round's controls shown, lblUnten raised to top 2723 twips, lblR and lblF shown.
    void showQuizScreen() override;

    // The quiz's view.
    void setQuizInput(QuizInput* input) override;
    MsgAnswer showBox(BoxStyle style, const QString& title, const QString& text) override;
    void serveWhileSettingUp() override;
    RoundScreen roundScreen() const override;
    void restoreRoundScreen(const RoundScreen& screen) override;
    void hideInfoButton() override;
    void clearUpperText() override;
    void showAnswerButtons() override;
    void showCandidate(int index, const QString& caption) override;
    QString candidateCaption(int index) const override;
    void disableAnswer(int index) override;
    // The one place that reads and writes the counters' texts.
    Score score() const override;
    void setScore(const Score& score) override;
    bool tagOptionOn() const override;
    void setTagOption(bool on) override;
    int chosenSeconds() const override;
    void setChosenSeconds(int seconds) override;
    QString typedSeconds() const override;
    void setTypedSeconds(const QString& text) override;

    // The info box of imgMic and cmdInfo.
    void showInfoBox();

    // The Click handler of cmdLinks: ends the program at once, exit status 0, no clean-up.
    void endProgram() override;
    // Tests replace what ending the program does.
    void setExitAction(std::function<void()> action);

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void setStackingAndTabOrder();
    void describeForAssistiveTechnology();
    void colourScoreCaptions();
    void load();
    // The answer buttons, index 1 to 3.
    QPushButton* cmd(int index) const;

    MessageBoxes& m_boxes;
    std::function<void()> m_exitAction;
    std::unique_ptr<QuizControls> m_quizControls;
    std::unique_ptr<SetUpEvents> m_setUpEvents;

    Pointer m_pointer = Pointer::Default;

    QCheckBox* m_chkID3 = nullptr;
    QPushButton* m_cmdTipp = nullptr;
    QFrame* m_fraTipp = nullptr;
    QPushButton* m_cmdInfo = nullptr;
    std::array<QPushButton*, 3> m_cmd{};
    QPushButton* m_cmdLinks = nullptr;
    QPushButton* m_cmdRechts = nullptr;
    QFrame* m_Frame2 = nullptr;
    QScrollBar* m_VScroll1 = nullptr;
    QLineEdit* m_txtSek = nullptr;
    QLabel* m_lblSek = nullptr;
    QFrame* m_Frame1 = nullptr;
    QLabel* m_lblHead = nullptr;
    QLabel* m_imgMic = nullptr;
    QGroupBox* m_fraSchumm = nullptr;
    QPushButton* m_cmdRepeat = nullptr;
    QPushButton* m_cmdSpeed = nullptr;
    QLabel* m_lblF = nullptr;
    QLabel* m_lblR = nullptr;
    QLabel* m_lblFalsch = nullptr;
    QLabel* m_lblRichtig = nullptr;
    QLabel* m_imgLogo = nullptr;
    QLabel* m_lblUnten = nullptr;
    QLabel* m_lblOben = nullptr;
};
