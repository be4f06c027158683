#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "player/MediaPlayer.h"
#include "player/output/SdlOutput.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/ProcessThreads.h"

using namespace std::chrono_literals;

namespace {

// A thread that wakes on a period of 10 ms switches in some 30 times over this stretch.
constexpr auto kQuietStretch = 300ms;

struct OutputKind {
    const char* name;
    std::function<std::unique_ptr<AudioOutput>()> make;
    const char* threadPrefix;  // how the output's own thread is named
};

struct Ending {
    const char* name;
    double rate;
    // How long the clip plays before the halt; past the clip's end for a clip that ran out.
    std::chrono::milliseconds playing;
};

// The decode worker's context switches once it has gone quiet: the last samples taken before a
// halt may still have it top up its ring, late on a loaded machine. A worker that wakes on a
// period never goes quiet, and its count is returned after two seconds.
long settledWorkerSwitches() {
    long last = switchesOfThreadsNamed("tonlotto-play");
    for (const auto giveUp = std::chrono::steady_clock::now() + 2s;
         std::chrono::steady_clock::now() < giveUp;) {
        std::this_thread::sleep_for(50ms);
        const long now = switchesOfThreadsNamed("tonlotto-play");
        if (now == last) {
            break;
        }
        last = now;
    }
    return last;
}

class IdleOutputTest : public ::testing::TestWithParam<OutputKind> {
protected:
    std::string tone(const std::string& name, const ToneShape& sound) const {
        return makeToneMp3(m_dir.path().toStdString(), name, sound).string();
    }

    QTemporaryDir m_dir;
};

// Nothing plays after a halt, so nothing of the player runs or wakes: the output's thread is gone
// and the decode worker sleeps.
TEST_P(IdleOutputTest, AfterHaltNoOutputThreadRunsAndTheWorkerSleeps) {
    const OutputKind& kind = GetParam();
    const std::string clip = tone("a.mp3", {.hz = 440.0, .seconds = 0.6});
    const Ending endings[] = {
        {"halted while playing", 1.0, 200ms},
        {"halted at double speed", 2.0, 150ms},
        {"halted after the clip ran out", 1.0, 1000ms},
    };
    MediaPlayer player(kind.make());
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        player.setFileName(clip);
        player.setRate(ending.rate);
        player.play();
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(threadsNamed(kind.threadPrefix).empty()) << "the output plays";
        std::this_thread::sleep_for(ending.playing);
        player.halt();

        EXPECT_TRUE(threadsNamed(kind.threadPrefix).empty());
        ASSERT_EQ(threadsNamed("tonlotto-play").size(), 1U);
        const long before = settledWorkerSwitches();
        std::this_thread::sleep_for(kQuietStretch);
        EXPECT_EQ(switchesOfThreadsNamed("tonlotto-play"), before) << "the worker woke";
        EXPECT_TRUE(threadsNamed(kind.threadPrefix).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, IdleOutputTest,
    ::testing::Values(
        OutputKind{"capture", [] { return std::make_unique<CaptureOutput>(4.0); }, "tonlotto-out"},
        // CTest sets SDL's dummy driver, which runs its thread in real time like a card.
        OutputKind{"sdl_dummy", [] { return makeSdlOutput(); }, "SDLAudio"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
