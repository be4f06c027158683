#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QStandardPaths>

#include "player/MediaPlayer.h"
#include "player/output/AudioSource.h"
#include "player/output/PulseOutput.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/SanitizerSlowdown.h"
#include "tests/support/TempFolder.h"

using namespace std::chrono_literals;

namespace {

constexpr int kRate = 44100;
// A thread that wakes on a period of 10 ms switches in some 30 times over this stretch.
constexpr auto kQuietStretch = 300ms;

// No call of the player may wait on the server for longer than a frame or two of the window.
constexpr double kLongestCallSec = 0.1 * kSanitizerSlowdown;

// How long `call` took on this thread, in seconds.
template <typename Call>
double secondsOf(Call call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A sound server of the test's own (PulseAudio with a null sink, in a private folder, reached
// through PULSE_SERVER, so the machine's sound is never touched) and a recording of its sink.
class PulseOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
            QStandardPaths::findExecutable("parec").isEmpty()) {
            GTEST_SKIP() << "needs pulseaudio and parec (pulseaudio-utils)";
        }
        m_socket = m_folder.path() / "native";
        m_sound = m_folder.path() / "sink.raw";
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("HOME", QString::fromStdString(m_folder.path().string()));
        m_environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_folder.path().string()));
        m_environment.insert("PULSE_SERVER", QString::fromStdString("unix:" + m_socket.string()));
        setenv("PULSE_SERVER", ("unix:" + m_socket.string()).c_str(), 1);
        startServer();
    }

    // Starts the server and its recording; again after killServer().
    void startServer() {
        m_server.setProcessEnvironment(m_environment);
        m_server.start("pulseaudio",
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                        "--disable-shm", "-L", "module-null-sink sink_name=probe", "-L",
                        QString::fromStdString("module-native-protocol-unix auth-anonymous=1 "
                                               "socket=" +
                                               m_socket.string())});
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!std::filesystem::exists(m_socket) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(std::filesystem::exists(m_socket)) << "the server did not start";
        m_recorder.setProcessEnvironment(m_environment);
        m_recorder.setStandardOutputFile(QString::fromStdString(m_sound.string()),
                                         QIODevice::Append);
        m_recorder.start("parec",
                         {"-d", "probe.monitor", "--raw", "--format=float32le", "--channels=1",
                          QString::number(kRate).prepend("--rate="), "--latency-msec=10"});
        ASSERT_TRUE(m_recorder.waitForStarted());
        ASSERT_TRUE(grows()) << "no recording";
    }

    // As a crash or an update does it: no goodbye to the clients.
    void killServer() {
        m_server.kill();
        m_server.waitForFinished();
        m_recorder.waitForFinished();
        std::filesystem::remove(m_socket);
    }

    void signalServer(int signal) const {
        ASSERT_EQ(::kill(static_cast<pid_t>(m_server.processId()), signal), 0);
    }

    void TearDown() override {
        unsetenv("PULSE_SERVER");
        if (m_server.state() == QProcess::Running) {
            signalServer(SIGCONT);
        }
        for (QProcess* process : {&m_recorder, &m_server}) {
            process->terminate();
            process->waitForFinished();
        }
    }

    std::string tone(const std::string& name, const ToneShape& sound) const {
        return makeToneMp3(m_folder.path(), name, sound).string();
    }

    std::size_t recordedFrames() const {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(m_sound, error);
        return error ? 0 : static_cast<std::size_t>(bytes / sizeof(float));
    }

    bool grows() const {
        const std::size_t before = recordedFrames();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (recordedFrames() <= before + kRate / 50) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // What the sink played over the next `stretch`.
    CaptureOutput::Recording listen(std::chrono::milliseconds stretch) const {
        const std::size_t from = recordedFrames();
        std::this_thread::sleep_for(stretch);
        CaptureOutput::Recording r{kRate, 1, {}};
        std::ifstream in(m_sound, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from * sizeof(float)));
        float sample = 0.0F;
        while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
            r.samples.push_back(sample);
        }
        return r;
    }

    // The game's streams on the server, from pactl: their indexes and whether each is corked.
    struct ServerStream {
        int index = -1;
        bool corked = false;
    };
    std::vector<ServerStream> streamsOnServer() const {
        QProcess pactl;
        pactl.setProcessEnvironment(m_environment);
        pactl.start("pactl", {"list", "sink-inputs"});
        pactl.waitForFinished();
        std::vector<ServerStream> streams;
        for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n')) {
            const QString text = line.trimmed();
            if (text.startsWith("Sink Input #")) {
                streams.push_back({text.mid(12).toInt(), false});
            } else if (text.startsWith("Corked:") && !streams.empty()) {
                streams.back().corked = text.endsWith("yes");
            }
        }
        return streams;
    }

    // Whether the one stream on the server comes to be corked (or not) within `within`.
    bool oneStreamComesToBe(bool corked, std::chrono::milliseconds within) const {
        const auto deadline = std::chrono::steady_clock::now() + within * kSanitizerSlowdown;
        for (;;) {
            const std::vector<ServerStream> streams = streamsOnServer();
            if (streams.size() == 1 && streams.front().corked == corked) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    static double pitchOf(const CaptureOutput::Recording& r) {
        return dominantFrequencyHz(r, 0, frameCount(r));
    }

    // The pitch the sink plays over 300 ms once `settle` has passed.
    double pitchHeardAfter(std::chrono::milliseconds settle) const {
        std::this_thread::sleep_for(settle);
        return pitchOf(listen(300ms));
    }

    TempFolder m_folder;
    std::filesystem::path m_socket;
    std::filesystem::path m_sound;
    QProcessEnvironment m_environment;
    QProcess m_server;
    QProcess m_recorder;
};

TEST_F(PulseOutputTest, PlaysHaltsGoesOnAndSwitchesClipsOnARealServer) {
    MediaPlayer player(std::make_unique<PulseOutput>());
    bool failed = false;
    player.setOutputFailureHandler([&](const QString&) { failed = true; });
    player.setFileName(tone("a.mp3", {.hz = 440.0, .seconds = 5.0}));
    player.play();
    EXPECT_NEAR(pitchHeardAfter(100ms), 440.0, 5.0);
    ASSERT_FALSE(failed);

    player.halt();
    std::this_thread::sleep_for(50ms);
    const long switches = switchesOfThreadsNamed("tonlotto-pulse");
    EXPECT_LT(rmsLevel(listen(kQuietStretch), 0, kRate / 4), 0.001) << "sound after the halt";
    EXPECT_EQ(switchesOfThreadsNamed("tonlotto-pulse"), switches) << "woke while halted";

    player.play();
    EXPECT_NEAR(pitchHeardAfter(50ms), 440.0, 5.0) << "goes on after the halt";

    player.setRate(2.0);
    EXPECT_NEAR(pitchHeardAfter(100ms), 440.0, 5.0) << "double speed keeps the pitch";

    // A new clip: nothing of the old one that the server still held is heard.
    player.setRate(1.0);
    std::this_thread::sleep_for(300ms);
    player.setFileName(tone("b.mp3", {.hz = 660.0, .seconds = 0.5}));
    player.play();
    const CaptureOutput::Recording b = listen(400ms);
    ASSERT_GT(frameCount(b), static_cast<std::size_t>(kRate / 4));
    EXPECT_NEAR(dominantFrequencyHz(b, 0, kRate / 12), 660.0, 20.0) << "the old clip went on";

    // Past its end the clip is silent and the output asks for nothing more until the halt.
    std::this_thread::sleep_for(300ms);
    const long atEnd = switchesOfThreadsNamed("tonlotto-pulse");
    EXPECT_LT(rmsLevel(listen(kQuietStretch), 0, kRate / 4), 0.001);
    EXPECT_LE(switchesOfThreadsNamed("tonlotto-pulse"), atEnd + 2) << "woke on a period";
    player.halt();
    EXPECT_FALSE(failed);
}

// The stream is made before the first play and warmed up while a button is down: it waits
// corked, runs silent while warm without waking the game, corks again when the warmth ends
// unused, and the first clip in its format plays on it; a halt while warm is silent at once.
TEST_F(PulseOutputTest, AStreamMadeAheadAndWarmedUpIsSilentUntilItsClipPlays) {
    MediaPlayer player(std::make_unique<PulseOutput>());
    bool failed = false;
    player.setOutputFailureHandler([&](const QString&) { failed = true; });
    EXPECT_LT(secondsOf([&] { player.prepareOutput(); }), kLongestCallSec);
    ASSERT_TRUE(oneStreamComesToBe(true, 2000ms)) << "no corked stream made ahead";
    const int madeAhead = streamsOnServer().front().index;

    const auto wakesOfTheLoop = [] { return switchesOfThreadsNamed("tonlotto-pulse"); };
    const auto quietAndAsleep = [&](const char* what) {
        std::this_thread::sleep_for(50ms);
        const long before = wakesOfTheLoop();
        EXPECT_LT(rmsLevel(listen(kQuietStretch), 0, kRate / 4), 0.001) << "sound " << what;
        EXPECT_LE(wakesOfTheLoop(), before + 1) << "woke on a period " << what;
    };
    player.warmUpOutput();
    ASSERT_TRUE(oneStreamComesToBe(false, 500ms)) << "not uncorked by the warm-up";
    quietAndAsleep("while warm without a clip");
    ASSERT_TRUE(oneStreamComesToBe(
        true, 500ms + std::chrono::milliseconds(static_cast<int>(PulseOutput::kWarmSec * 1000))))
        << "not corked again when the warmth ended";
    quietAndAsleep("after the warmth");

    player.warmUpOutput();
    player.setFileName(tone("a.mp3", {.hz = 440.0, .seconds = 5.0}));
    player.play();
    EXPECT_NEAR(pitchHeardAfter(100ms), 440.0, 5.0);
    ASSERT_EQ(streamsOnServer().size(), 1U);
    EXPECT_EQ(streamsOnServer().front().index, madeAhead) << "the stream made ahead went unused";
    player.halt();
    quietAndAsleep("after a halt while warm");
    EXPECT_TRUE(oneStreamComesToBe(true, 2000ms)) << "left running after the warmth";

    // A clip halted when cold leaves its next stretch in the server; the warm-up does not let
    // it sound.
    player.play();
    std::this_thread::sleep_for(200ms);
    player.halt();
    player.warmUpOutput();
    ASSERT_TRUE(oneStreamComesToBe(false, 500ms));
    quietAndAsleep("of the halted clip after the warm-up");

    // A clip in another format gets a stream of its own, also when warm.
    player.warmUpOutput();
    player.setFileName(
        tone("b.mp3", {.hz = 330.0, .seconds = 5.0, .sampleRate = 22050, .channels = 1}));
    player.play();
    EXPECT_NEAR(pitchHeardAfter(100ms), 330.0, 5.0);
    player.halt();
    EXPECT_FALSE(failed);
}

// The server goes away while a clip plays, stays away for two rounds, comes back, and is
// restarted once more between two rounds: nothing aborts or hangs, the outage is told once, and
// the round after each start of the server is heard.
TEST_F(PulseOutputTest, AServerThatGoesAwayAndComesBackIsHeardAgain) {
    MediaPlayer player(std::make_unique<PulseOutput>());
    std::vector<QString> reasons;
    player.setOutputFailureHandler([&](const QString& reason) { reasons.push_back(reason); });
    const auto round = [&](const std::string& song) {
        EXPECT_LT(secondsOf([&] { player.setFileName(song); }), kLongestCallSec);
        EXPECT_LT(secondsOf([&] { player.play(); }), kLongestCallSec);
    };
    round(tone("a.mp3", {.hz = 440.0, .seconds = 5.0}));
    EXPECT_NEAR(pitchHeardAfter(200ms), 440.0, 5.0);

    killServer();
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(secondsOf([&] { player.setRate(2.0); }), kLongestCallSec);
    EXPECT_LT(secondsOf([&] { player.halt(); }), kLongestCallSec);
    player.setRate(1.0);
    EXPECT_TRUE(reasons.empty()) << "the clip ends quietly";
    for (const char* song : {"b.mp3", "c.mp3"}) {
        round(tone(song, {.hz = 550.0, .seconds = 1.0}));
        player.halt();
    }
    ASSERT_EQ(reasons.size(), 1U) << "told once per outage";
    EXPECT_TRUE(reasons.front().contains("Tonserver")) << reasons.front().toStdString();

    startServer();
    round(tone("d.mp3", {.hz = 660.0, .seconds = 5.0}));
    EXPECT_NEAR(pitchHeardAfter(200ms), 660.0, 5.0) << "silent after the server came back";
    player.halt();

    killServer();
    startServer();
    round(tone("e.mp3", {.hz = 880.0, .seconds = 5.0}));
    EXPECT_NEAR(pitchHeardAfter(200ms), 880.0, 8.0) << "silent after a restart between rounds";
    player.halt();
    EXPECT_EQ(reasons.size(), 1U);
}

// A stopped server (SIGSTOP) answers nothing: no call waits for it, the round after it was found
// stopped is silent and the outage is told once, and once the server runs again the next round is
// heard.
TEST_F(PulseOutputTest, AStoppedServerHoldsNoCallAndIsHeardOnceItRunsAgain) {
    MediaPlayer player(std::make_unique<PulseOutput>());
    std::vector<QString> reasons;
    player.setOutputFailureHandler([&](const QString& reason) { reasons.push_back(reason); });
    const auto round = [&](const std::string& song) {
        EXPECT_LT(secondsOf([&] {
                      player.halt();
                      player.prepareOutput();
                      player.warmUpOutput();
                      player.setFileName(song);
                      player.play();
                  }),
                  kLongestCallSec);
    };
    round(tone("a.mp3", {.hz = 440.0, .seconds = 5.0}));
    EXPECT_NEAR(pitchHeardAfter(200ms), 440.0, 5.0);

    // Stopped while the clip plays; a round while it is stopped finds that out by the end of its
    // snippet, and the rounds after it are silent and told once.
    signalServer(SIGSTOP);
    round(tone("b.mp3", {.hz = 550.0, .seconds = 1.0}));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(static_cast<int>(PulseOutput::kAnswerBoundSec * 1000) + 300));
    for (const char* song : {"c.mp3", "d.mp3"}) {
        round(tone(song, {.hz = 550.0, .seconds = 1.0}));
        EXPECT_LT(secondsOf([&] { player.halt(); }), kLongestCallSec);
    }
    ASSERT_EQ(reasons.size(), 1U) << "told once per outage";
    EXPECT_TRUE(reasons.front().contains("Timeout")) << reasons.front().toStdString();

    // The connection tried meanwhile comes through; the player's next click comes a moment later.
    signalServer(SIGCONT);
    std::this_thread::sleep_for(200ms);
    round(tone("e.mp3", {.hz = 660.0, .seconds = 5.0}));
    EXPECT_NEAR(pitchHeardAfter(200ms), 660.0, 5.0) << "silent after the server ran again";
    player.halt();
    EXPECT_EQ(reasons.size(), 1U);
}

// No server when the game starts: the first round is silent and told, and a server that comes up
// later is heard from the next round on, without a new player.
TEST_F(PulseOutputTest, AServerThatComesUpLateIsHeardFromTheNextRound) {
    killServer();
    MediaPlayer player(std::make_unique<PulseOutput>());
    std::vector<QString> reasons;
    player.setOutputFailureHandler([&](const QString& reason) { reasons.push_back(reason); });
    player.prepareOutput();
    const auto round = [&](const std::string& song) {
        EXPECT_LT(secondsOf([&] {
                      player.halt();
                      player.warmUpOutput();
                      player.setFileName(song);
                      player.play();
                  }),
                  kLongestCallSec);
    };
    round(tone("a.mp3", {.hz = 440.0, .seconds = 5.0}));
    ASSERT_EQ(reasons.size(), 1U) << "the missing server was not told";
    round(tone("b.mp3", {.hz = 440.0, .seconds = 5.0}));

    startServer();
    round(tone("c.mp3", {.hz = 660.0, .seconds = 5.0}));
    EXPECT_NEAR(pitchHeardAfter(200ms), 660.0, 5.0) << "the late server is not heard";
    player.halt();
    EXPECT_EQ(reasons.size(), 1U);
}

TEST(PulseOutputFailureTest, NoSoundServerIsAFailureWithItsReason) {
    // A server address where none listens, so neither this machine's server nor any other is
    // reached.
    TempFolder folder;
    ASSERT_EQ(setenv("PULSE_SERVER", ("unix:" + (folder.path() / "keiner").string()).c_str(), 1),
              0);
    PulseOutput output;
    // Getting ready finds nothing and says nothing: the failure is open()'s to tell.
    output.prepare({kRate, 2});
    output.warmUp();
    struct Silence final : AudioSource {
        std::size_t pull(float*, std::size_t) noexcept override { return 0; }
        bool drained() const noexcept override { return true; }
        void setRefilledHandler(std::function<void()>) override {}
    } silence;
    try {
        output.open({kRate, 2}, silence);
        ADD_FAILURE() << "opened without a server";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("Tonserver"), std::string::npos)
            << failure.what();
    }
    output.setPaused(false);  // harmless without a stream
    output.setPaused(true);
    unsetenv("PULSE_SERVER");
}

}  // namespace
