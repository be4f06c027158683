#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ProcessThreads.h"

namespace {

using namespace std::chrono_literals;

// A thread that wakes on a period of 10 ms switches in some 30 times over this stretch.
constexpr auto kQuietStretch = 300ms;

// Once nothing plays on the quiz screen, nothing of the player runs or wakes: mp1's output
// thread has ended and the decode worker sleeps.
void expectNothingRuns(const char* after) {
    SCOPED_TRACE(after);
    EXPECT_TRUE(threadsNamed("tonlotto-out").empty()) << "an output still runs";
    // The last samples taken before the halt may still have the worker top up its ring.
    std::this_thread::sleep_for(50ms);
    const long before = switchesOfThreadsNamed("tonlotto-play");
    std::this_thread::sleep_for(kQuietStretch);
    EXPECT_EQ(switchesOfThreadsNamed("tonlotto-play"), before) << "the worker woke";
    EXPECT_TRUE(threadsNamed("tonlotto-out").empty());
}

TEST(SnippetEndTest, AfterTheSnippetAndAfterAHaltNothingOfThePlayerRuns) {
    GameFixture fx;
    const std::string song = fx.song("Langer Ton.mp3", {.hz = 440.0, .seconds = 30.0});
    fx.writeIndex({song, song, song});
    const struct {
        const char* name;
        std::function<void()> play;
    } cases[] = {
        {"the snippet's time ran out", [&] { fx.clickRechts(); }},
        {"cmdSpeed held past the snippet and released",
         [&] {
             long pass = 0;
             fx.pump.onServe = [&] {
                 if (++pass == 2) {
                     QTest::mousePress(control<QPushButton>(fx.form, "cmdSpeed"), Qt::LeftButton);
                 } else if (pass == 30) {
                     QTest::mouseRelease(control<QPushButton>(fx.form, "cmdSpeed"), Qt::LeftButton);
                 }
             };
             fx.clickRechts();
             fx.pump.onServe = nullptr;
         }},
        {"cmdRepeat pressed and released on the quiz screen",
         [&] {
             QTest::mousePress(control<QPushButton>(fx.form, "cmdRepeat"), Qt::LeftButton);
             EXPECT_TRUE(fx.mp1Output->waitForFrames(fx.mp1Output->framesRecorded() + 2205, 3s));
             EXPECT_FALSE(threadsNamed("tonlotto-out").empty()) << "the press plays";
             QTest::mouseRelease(control<QPushButton>(fx.form, "cmdRepeat"), Qt::LeftButton);
         }},
    };
    for (const auto& c : cases) {
        c.play();
        expectNothingRuns(c.name);
    }
    EXPECT_GT(fx.mp1Output->framesRecorded(), 0U);
}

}  // namespace
