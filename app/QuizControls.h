#pragma once

#include <array>

#include <QObject>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QuizInput;

// Reports what the player does on the quiz's controls of the main window to the quiz's input,
// one handler per control and event, in the game's terms: clicks, the cheat buttons' mouse
// presses and releases (Space held on a focused cheat button counts as a held mouse button), the
// seconds field's keys and changes. Drops the second press of a double
// click on an answer button.
class QuizControls final : public QObject {
public:
    // The controls, by the game's names; the answer buttons cmd(1) to cmd(3) in order.
    struct Controls {
        QPushButton* cmdRechts;
        std::array<QPushButton*, 3> cmd;
        QPushButton* cmdTipp;
        QCheckBox* chkID3;
        QScrollBar* VScroll1;
        QLineEdit* txtSek;
        QPushButton* cmdRepeat;
        QPushButton* cmdSpeed;
    };

    // Connects itself to the controls; reports to nobody until reportTo.
    explicit QuizControls(const Controls& controls);
    QuizControls(const QuizControls&) = delete;
    QuizControls& operator=(const QuizControls&) = delete;

    // nullptr reports to nobody.
    void reportTo(QuizInput* input);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterCheatButton(QObject* watched, QEvent* event);
    void reportCheat(QObject* button, bool press);
    void filterSecondsKey(QEvent* event);

    Controls m_controls;
    QuizInput* m_input = nullptr;
    // The cheat button that Space holds down, if any.
    QObject* m_heldBySpace = nullptr;
};
