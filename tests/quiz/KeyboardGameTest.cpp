#include <array>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"

namespace {

// A game played with the keyboard alone. Every key goes in through the window, as the player's
// keys do: to the control that holds the focus, and past Qt's shortcut map for the access keys.
class KeyboardGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        songs = {fx.song("Erstes Lied.mp3", {.hz = 440.0}, {"Anna", "Morgen", TagKind::Id3v2}),
                 fx.song("Zweites Lied.mp3", {.hz = 550.0}, {"Bert", "Mittag", TagKind::Id3v2}),
                 fx.song("Drittes Lied.mp3", {.hz = 660.0}, {"Cora", "Abend", TagKind::Id3v2})};
        fx.writeIndex(songs);
        ASSERT_TRUE(fx.showActive());
    }

    // The next round draws lines 1, 2, 3 onto the buttons and plays button `played`.
    void scriptRound(int played) {
        for (const double r : {0.1, 0.5, 0.9, std::array{0.2, 0.5, 0.9}.at(played - 1)}) {
            fx.random.queue.push_back(r);
        }
    }

    QWidget* focus() const { return QApplication::focusWidget(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(fx.form.windowHandle(), k, modifiers);
    }
    // Alt with a letter: the button clicks after a short animation, hence the wait for its effect.
    void accessKey(Qt::Key k, const std::function<bool()>& effect) {
        key(k, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor(effect)) << "Alt+" << QKeySequence(k).toString().toStdString();
    }
    // Tab until the focus is on `target`, at most a full turn of the tab order.
    void tabTo(QWidget* target) {
        for (int i = 0; i < 12 && focus() != target; ++i) {
            key(Qt::Key_Tab);
        }
        ASSERT_EQ(focus(), target);
    }

    QString score() const {
        return control<QLabel>(fx.form, "lblR")->text() + "/" +
               control<QLabel>(fx.form, "lblF")->text();
    }

    GameFixture fx;
    std::vector<std::string> songs;
};

TEST_F(KeyboardGameTest, RoundsAreStartedAnsweredAndSkippedWithKeysAlone) {
    ASSERT_EQ(focus(), control<QPushButton>(fx.form, "cmdRechts"));

    // Enter: the default button starts the first round.
    scriptRound(2);
    key(Qt::Key_Return);
    ASSERT_TRUE(answerButton(fx.form, 1)->isVisible());
    EXPECT_EQ(fx.mp1.fileName(), songs[1]);
    EXPECT_EQ(score(), "0/0");

    // Tab past cmdRechts (cmdInfo is gone) to the second answer, Space answers it: right.
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), answerButton(fx.form, 1));
    scriptRound(3);
    tabTo(answerButton(fx.form, 2));
    key(Qt::Key_Space);
    EXPECT_EQ(score(), "1/0");
    EXPECT_TRUE(fx.boxes.shown.empty());

    // Alt+T asks for a tip, which disables a wrong answer; Tab then passes over it. Enter on the
    // focused answer button clicks that button, not the default button.
    EXPECT_EQ(fx.mp1.fileName(), songs[2]);
    accessKey(Qt::Key_T, [&] { return !answerButton(fx.form, 2)->isEnabled(); });
    scriptRound(1);
    tabTo(answerButton(fx.form, 3));
    key(Qt::Key_Return);
    EXPECT_EQ(score(), "2/0");

    // A wrong answer by Enter: the box names the right song.
    tabTo(answerButton(fx.form, 2));
    scriptRound(1);
    key(Qt::Key_Return);
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_TRUE(fx.boxes.shown[0].text.contains(QString::fromStdString(songs[0])));
    EXPECT_EQ(score(), "2/1");

    // Alt+N skips a round (counted wrong), Alt+3 ticks the tag option: the buttons show tags.
    scriptRound(1);
    accessKey(Qt::Key_N, [&] { return score() == "2/2"; });
    accessKey(Qt::Key_3, [&] { return control<QCheckBox>(fx.form, "chkID3")->isChecked(); });
    EXPECT_EQ(answerButton(fx.form, 1)->text(), QStringLiteral("Anna - Morgen"));

    // The snippet length is typed into its field.
    tabTo(control<QLineEdit>(fx.form, "txtSek"));
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    QTest::keyClicks(focus(), "2");
    EXPECT_EQ(control<QLineEdit>(fx.form, "txtSek")->text(), QStringLiteral("2"));
    EXPECT_EQ(control<QScrollBar>(fx.form, "VScroll1")->value(), 2);

    // Escape ends the game, wherever the focus is.
    EXPECT_EQ(fx.exitCalls, 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(fx.exitCalls, 1);
}

TEST_F(KeyboardGameTest, AnAnswerKeyDuringTheSnippetStartsTheNextRound) {
    scriptRound(1);
    key(Qt::Key_Return);
    // Hold the next snippet's wait until the player acts, then answer inside it.
    fx.clock.step = 0.0;
    bool answered = false;
    fx.pump.onServe = [&] {
        if (!answered) {
            answered = true;
            tabTo(answerButton(fx.form, 3));
            scriptRound(3);
            key(Qt::Key_Space);  // wrong: the second one plays
            fx.clock.step = 0.25;
        }
    };
    scriptRound(2);
    accessKey(Qt::Key_N, [&] { return answered && score() == "0/2"; });
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.mp1.fileName(), songs[2]);
    EXPECT_EQ(score(), "0/2");
}

}  // namespace
