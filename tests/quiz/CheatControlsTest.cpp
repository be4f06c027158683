/*
 * Presses the cmdRepeat and cmdSpeed buttons by mouse and keyboard and checks that sound lasts
 * exactly as long as the hold. A press is judged by three signs: the round state's down(), the
 * player's rate(), and whether frames still reach the captured output. Some tests let a round end
 * first and then press, so that whatever sounds comes from the button. Others press from
 * fx.pump.onServe, which runs inside clickRechts() while the snippet's wait is going on. Snippet
 * time is read from the scripted fx.clock, while the sound checks wait in real time.
 */
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "tests/support/AudioAnalysis.h"
#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"

namespace {

using namespace std::chrono_literals;

constexpr double kToneHz = 440.0;

class CheatControlsTest : public ::testing::Test {
protected:
    // One song, long enough never to run out while a test holds a button; every draw finds it.
    void SetUp() override {
        song = fx.song("Langer Ton.mp3", {.hz = kToneHz, .seconds = 30.0});
        // A round does not draw the same line twice in a row, so the one song fills three lines
        // and no draws need scripting.
        fx.writeIndex({song, song, song});
    }

    // The game's own round: the song is loaded and its snippet has played out.
    void playRound() {
        fx.clickRechts();
        // A round that gives up leaves the file name empty, so this proves that the song was
        // really loaded.
        ASSERT_EQ(fx.mp1.fileName(), song);
        ASSERT_FALSE(fx.state().down());
    }

    // Counts from the frames already there, so earlier sound cannot satisfy it. It needs 2205 new
    // frames, 50 ms at 44100 Hz, and returns false if they do not come within 3 s.
    bool soundComing() const {
        const std::size_t before = fx.mp1Output->framesRecorded();
        return fx.mp1Output->waitForFrames(before + 2205, 3s);
    }
    // A single frame arriving within the 100 ms makes this false, so the halt must already have
    // taken effect when it is called.
    bool silent() const {
        const std::size_t before = fx.mp1Output->framesRecorded();
        std::this_thread::sleep_for(100ms);
        return fx.mp1Output->framesRecorded() == before;
    }

    GameFixture fx;
    std::string song;
};

// The flag that picks the button also gives the expected signs: cmdRepeat sets down() and leaves
// the rate at 1.0, while cmdSpeed leaves down() false and raises the rate to 2.0.
QPushButton* button(const GameFixture& fx, bool repeat) {
    return repeat ? control<QPushButton>(fx.form, "cmdRepeat")
                  : control<QPushButton>(fx.form, "cmdSpeed");
}

}  // namespace

TEST_F(CheatControlsTest, MouseButtonsHoldAndRelease) {
    playRound();
    for (const bool repeat : {true, false}) {
        for (const Qt::MouseButton mouseButton :
             {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            SCOPED_TRACE(testing::Message() << (repeat ? "cmdRepeat" : "cmdSpeed")
                                            << ", mouse button " << mouseButton);
            QTest::mousePress(button(fx, repeat), mouseButton);
            EXPECT_EQ(fx.state().down(), repeat);
            EXPECT_EQ(fx.mp1.rate(), repeat ? 1.0 : 2.0);
            EXPECT_TRUE(soundComing());

            QTest::mouseRelease(button(fx, repeat), mouseButton);
            EXPECT_FALSE(fx.state().down());
            EXPECT_EQ(fx.mp1.rate(), 1.0);
            EXPECT_TRUE(silent());
        }
    }
    EXPECT_TRUE(fx.boxes.shown.empty());
}

// Qt delivers a double click as press, release, double click, release: the double click is
// the second press, and held it sounds like any press.
TEST_F(CheatControlsTest, SecondPressOfADoubleClickHolds) {
    playRound();
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "cmdRepeat" : "cmdSpeed");
        QTest::mouseClick(button(fx, repeat), Qt::LeftButton);
        // This leaves the button held, as the checks below expect; the separate mouseRelease ends
        // the hold.
        QTest::mouseDClick(button(fx, repeat), Qt::LeftButton);
        EXPECT_EQ(fx.state().down(), repeat);
        EXPECT_EQ(fx.mp1.rate(), repeat ? 1.0 : 2.0);
        EXPECT_TRUE(soundComing());
        QTest::mouseRelease(button(fx, repeat), Qt::LeftButton);
        EXPECT_FALSE(fx.state().down());
        EXPECT_EQ(fx.mp1.rate(), 1.0);
        EXPECT_TRUE(silent());
    }
}

TEST_F(CheatControlsTest, ReleaseOutsideTheButtonReachesIt) {
    playRound();
    // Events go to the window, not to the button, so that Qt itself has to route the release to
    // the widget that took the press. Sent straight to the button, they would prove nothing about
    // a pointer that has left it.
    QWindow* window = fx.form.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint outside = control<QLabel>(fx.form, "lblOben")->mapTo(&fx.form, QPoint(5, 5));
    for (const Qt::MouseButton mouseButton : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(testing::Message() << "mouse button " << mouseButton);
        QPushButton* repeat = control<QPushButton>(fx.form, "cmdRepeat");
        // Window events take window coordinates, hence the mapping of the button's centre.
        const QPoint onButton = repeat->mapTo(&fx.form, repeat->rect().center());
        QTest::mousePress(window, mouseButton, Qt::NoModifier, onButton);
        EXPECT_TRUE(fx.state().down());
        QTest::mouseMove(window, outside);
        QTest::mouseRelease(window, mouseButton, Qt::NoModifier, outside);
        EXPECT_FALSE(fx.state().down());
        EXPECT_TRUE(silent());
    }
}

TEST_F(CheatControlsTest, EnterDoesNothing) {
    playRound();
    for (const bool repeat : {true, false}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(testing::Message()
                         << (repeat ? "cmdRepeat" : "cmdSpeed") << ", key " << key);
            button(fx, repeat)->setFocus();
            QTest::keyPress(button(fx, repeat), key);
            EXPECT_FALSE(fx.state().down());
            EXPECT_EQ(fx.mp1.rate(), 1.0);
            QTest::keyRelease(button(fx, repeat), key);
            EXPECT_FALSE(fx.state().down());
            EXPECT_TRUE(silent());
        }
    }
    EXPECT_EQ(fx.rounds().handlerDepth(), 0);
    // The count starts at -1 and the first round brings it to 0; another round started by Enter
    // would show 1.
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), "0");  // no further round started
}

// Space held for two seconds during a snippet, with the keyboard's auto-repeat sending release
// and press pairs meanwhile: the button acts as one held by the mouse for those two seconds, and
// the snippet then lasts its full length after the release.
TEST_F(CheatControlsTest, SpaceHeldActsAsAHeldMouseButton) {
    constexpr long kPressPass = 2;
    constexpr double kHeldSec = 2.0;
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "cmdRepeat" : "cmdSpeed");
        QPushButton* held = button(fx, repeat);
        long pass = 0;
        double pressedAt = 0.0;
        double releasedAt = 0.0;
        bool heldThroughRepeats = true;
        bool silentAfterRelease = false;
        // The callback refers to variables of this loop turn, so it is set anew before each
        // clickRechts().
        fx.pump.onServe = [&] {
            ++pass;
            if (pass == kPressPass) {
                held->setFocus();
                QTest::keyPress(held, Qt::Key_Space);
                pressedAt = fx.clock.now;
            } else if (pass > kPressPass && releasedAt == 0.0 &&
                       fx.clock.now - pressedAt < kHeldSec) {
                // The clock moves a quarter second per pass: pressed on pass 2, the key gets its
                // repeats on passes 3 to 9 and is released on pass 10, when 2.0 s are reached. A
                // releasedAt of 0.0 means not yet released.
                for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
                    // The last argument marks the event as an auto-repeat, which is all that tells
                    // this release from the player letting go.
                    QKeyEvent autoRepeat(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                                         true);
                    QCoreApplication::sendEvent(held, &autoRepeat);
                }
                // Once one check has failed, the && skips soundComing(), so later passes do not
                // each wait out its 3 s.
                heldThroughRepeats = heldThroughRepeats && fx.state().down() == repeat &&
                                     fx.mp1.rate() == (repeat ? 1.0 : 2.0) && soundComing();
            } else if (pass > kPressPass && releasedAt == 0.0) {
                QTest::keyRelease(held, Qt::Key_Space);
                releasedAt = fx.clock.now;
                silentAfterRelease = silent();
            }
        };
        fx.clickRechts();

        EXPECT_TRUE(heldThroughRepeats);
        EXPECT_TRUE(silentAfterRelease);
        EXPECT_FALSE(fx.state().down());
        EXPECT_EQ(fx.mp1.rate(), 1.0);
        EXPECT_NEAR(releasedAt - pressedAt, kHeldSec, 0.5);
        EXPECT_NEAR(fx.clock.now - releasedAt, 4.0, 0.5);
        EXPECT_TRUE(fx.boxes.shown.empty());
    }
}

TEST_F(CheatControlsTest, TabAwayWhileSpaceIsHeldReleases) {
    playRound();
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "cmdRepeat" : "cmdSpeed");
        QPushButton* held = button(fx, repeat);
        held->setFocus();
        QTest::keyPress(held, Qt::Key_Space);
        EXPECT_EQ(fx.state().down(), repeat);
        EXPECT_EQ(fx.mp1.rate(), repeat ? 1.0 : 2.0);
        EXPECT_TRUE(soundComing());

        // Focus leaves while Space is still down, so the button gets no key release and has to end
        // the hold on losing the focus.
        QTest::keyClick(held, Qt::Key_Tab);
        EXPECT_FALSE(held->hasFocus());
        EXPECT_FALSE(fx.state().down());
        EXPECT_EQ(fx.mp1.rate(), 1.0);
        EXPECT_TRUE(silent());
        // The key's release now goes to the control that took the focus.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(silent());
    }
}

TEST_F(CheatControlsTest, HeldButtonKeepsTheSnippetGoingAndItsReleaseSilencesAtOnce) {
    constexpr long kPressPass = 2;
    constexpr long kReleasePass = 60;  // the unheld snippet of 4 s ends after 16 passes
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "cmdRepeat" : "cmdSpeed");
        long pass = 0;
        double releasedAt = 0.0;
        bool silentAfterRelease = false;
        fx.pump.onServe = [&] {
            ++pass;
            if (pass == kPressPass) {
                QTest::mousePress(button(fx, repeat), Qt::LeftButton);
            } else if (pass == kReleasePass - 1) {
                EXPECT_TRUE(soundComing()) << "held past the snippet's end";
            } else if (pass == kReleasePass) {
                QTest::mouseRelease(button(fx, repeat), Qt::LeftButton);
                releasedAt = fx.clock.now;
                silentAfterRelease = silent();
            }
        };
        fx.clickRechts();

        EXPECT_TRUE(silentAfterRelease);
        EXPECT_FALSE(fx.state().down());
        EXPECT_EQ(fx.mp1.rate(), 1.0);
        // After the release on pass 60 the wait takes 16 more clock readings, the first on that
        // same pass, so it ends around pass 75.
        EXPECT_GT(pass, kReleasePass);
        // The wait ends the snippet's length after the last pass that found the button held.
        EXPECT_NEAR(fx.clock.now - releasedAt, 4.0, 0.5);
    }
}

TEST_F(CheatControlsTest, HeldSpeedPlaysAtDoubleTempoWithThePitchKept) {
    // Two seconds of one pitch, then another: at double tempo the change comes after one second.
    constexpr double kSecondHz = 660.0;
    const std::string song2 =
        fx.song("Zwei Toene.mp3", {.hz = kToneHz, .seconds = 4.0, .secondHz = kSecondHz});
    fx.writeIndex({song2, song2, song2});
    constexpr std::size_t kRate = 44100;
    fx.pump.onServe = [&] {
        if (fx.pump.passes == 1) {
            QTest::mousePress(control<QPushButton>(fx.form, "cmdSpeed"), Qt::LeftButton);
            // 66150 frames are 1.5 s of output: past the change of pitch expected at 1 s, yet
            // short of the 2 s in which the whole song is over at double tempo.
            EXPECT_TRUE(fx.mp1Output->waitForFrames(kRate * 3 / 2, 5s));
        } else if (fx.pump.passes == 30) {
            // Pass 30 lies beyond the 16 passes of an unheld snippet, so getting here also shows
            // that the hold kept the round going.
            EXPECT_EQ(fx.mp1.rate(), 2.0);
            QTest::mouseRelease(control<QPushButton>(fx.form, "cmdSpeed"), Qt::LeftButton);
        }
    };
    fx.clickRechts();
    EXPECT_GT(fx.pump.passes, 30);
    EXPECT_EQ(fx.mp1.rate(), 1.0);
    EXPECT_FALSE(fx.state().down());

    const CaptureOutput::Recording recording = fx.mp1Output->recording();
    // The frame positions below are reckoned with kRate and would mean other times at another
    // sample rate.
    ASSERT_EQ(recording.sampleRate, static_cast<int>(kRate));
    constexpr std::size_t kWindow = kRate / 20;
    // Measures half a second, starting 50 ms in. Merely playing the samples twice as fast would
    // give 880 Hz here.
    EXPECT_NEAR(dominantFrequencyHz(recording, kWindow, kRate / 2), kToneHz, 10.0) << "pitch kept";
    std::size_t change = 0;
    // Steps through the recording in 50 ms windows up to the first one at or above 550 Hz, midway
    // between the two pitches.
    while (change + kWindow < frameCount(recording) &&
           dominantFrequencyHz(recording, change, kWindow) < (kToneHz + kSecondHz) / 2) {
        change += kWindow;
    }
    // At normal tempo the change would come after two seconds.
    EXPECT_GT(change, kRate * 8 / 10);
    // The change is expected at frame 44100 and accepted between 35280 and 52920; at normal tempo
    // it would be at 88200. If no change is found, the search stops near the recording's end,
    // beyond 52920, and this check fails.
    EXPECT_LT(change, kRate * 12 / 10);
}
