#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "player/MediaPlayer.h"
#include "player/output/SdlOutput.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/Mp3Fixtures.h"

using namespace std::chrono_literals;

namespace {

// Listens through SDL's disk driver, which writes what the card would sound into a file, in
// real time. The driver starts its file anew each time the device opens, and the device is open
// only while the player plays.
class SdlOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_soundFile = std::filesystem::path(m_dir.path().toStdString()) / "card.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_soundFile.c_str(), 1);
    }
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    std::string tone(const std::string& name, const ToneShape& sound) const {
        return makeToneMp3(m_dir.path().toStdString(), name, sound).string();
    }

    // What the card sounded from byte `from` on, as float frames of the clip's format.
    CaptureOutput::Recording heard(std::uintmax_t from, int sampleRate, int channels) const {
        CaptureOutput::Recording r{sampleRate, channels, {}};
        std::ifstream in(m_soundFile, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        float sample = 0.0F;
        while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
            r.samples.push_back(sample);
        }
        return r;
    }

    std::uintmax_t soundFileSize() const {
        return std::filesystem::exists(m_soundFile) ? std::filesystem::file_size(m_soundFile) : 0;
    }

    // Waits until the card has sounded `seconds` of 44.1 kHz stereo past byte `from`: on a loaded
    // machine the driver's thread runs late, so wall time says little about what it wrote.
    void waitForCard(std::uintmax_t from, double seconds) const {
        const auto wanted = from + static_cast<std::uintmax_t>(seconds * 44100 * 2 * sizeof(float));
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (soundFileSize() < wanted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
    }

    // The audible stretch: [first, last) frames at or above -40 dBFS in 5 ms steps.
    static std::pair<std::size_t, std::size_t> audibleStretch(const CaptureOutput::Recording& r) {
        const auto step = static_cast<std::size_t>(r.sampleRate / 200);
        std::size_t first = frameCount(r);
        std::size_t last = 0;
        for (std::size_t f = 0; f + step <= frameCount(r); f += step) {
            if (rmsLevel(r, f, step) > 0.01) {
                first = std::min(first, f);
                last = f + step;
            }
        }
        return {first, last};
    }

    QTemporaryDir m_dir;
    std::filesystem::path m_soundFile;
};

TEST_F(SdlOutputTest, PlaysTheToneForItsTimeAndAtDoubleSpeed) {
    // The tag reader never plays, so it opens no device.
    const std::string a = tone("a.mp3", {.hz = 440.0, .seconds = 1.0});
    {
        MediaPlayer id3(makeSdlOutput());
        id3.setFileName(a);
        id3.clipInfo(MediaPlayer::kClipAuthor);
        id3.halt();
    }
    EXPECT_FALSE(std::filesystem::exists(m_soundFile));

    MediaPlayer mp1(makeSdlOutput());
    bool failed = false;
    mp1.setOutputFailureHandler([&](const QString&) { failed = true; });
    mp1.setFileName(a);
    mp1.play();
    waitForCard(0, 1.3);
    mp1.halt();
    ASSERT_FALSE(failed);

    // SDL leaves Ctrl+C and SIGTERM to the program.
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_DFL);
    }

    const auto normal = heard(0, 44100, 2);
    const auto [first, last] = audibleStretch(normal);
    ASSERT_LT(first, last);
    EXPECT_NEAR(static_cast<double>(last - first) / 44100.0, 1.0, 0.03);
    EXPECT_NEAR(dominantFrequencyHz(normal, first, last - first), 440.0, 3.0);

    mp1.setFileName(tone("b.mp3", {.hz = 660.0, .seconds = 1.0}));
    mp1.setRate(2.0);
    mp1.play();
    waitForCard(0, 0.8);
    mp1.halt();
    const auto fast = heard(0, 44100, 2);
    const auto [fastFirst, fastLast] = audibleStretch(fast);
    ASSERT_LT(fastFirst, fastLast);
    EXPECT_NEAR(static_cast<double>(fastLast - fastFirst) / 44100.0, 0.5, 0.03);
    EXPECT_NEAR(dominantFrequencyHz(fast, fastFirst, fastLast - fastFirst), 660.0, 4.0);
}

TEST_F(SdlOutputTest, HaltSilencesTheCardAtOnce) {
    MediaPlayer mp1(makeSdlOutput());
    mp1.setFileName(tone("long.mp3", {.hz = 440.0, .seconds = 3.0}));
    const auto start = std::chrono::steady_clock::now();
    mp1.play();
    std::this_thread::sleep_for(400ms);
    mp1.halt();
    const std::chrono::duration<double> played = std::chrono::steady_clock::now() - start;
    const std::uintmax_t atHalt = soundFileSize();
    std::this_thread::sleep_for(300ms);

    // The halt closed the card: nothing more is written, not even silence.
    EXPECT_EQ(soundFileSize(), atHalt);
    const auto r = heard(0, 44100, 2);
    const auto [first, last] = audibleStretch(r);
    ASSERT_LT(first, last);
    // The tone ran no longer than it was let, give or take what the card already held and a
    // loaded machine's scheduling (the clip is 3 s).
    EXPECT_LT(static_cast<double>(last - first) / 44100.0, played.count() + 0.1);
}

TEST_F(SdlOutputTest, NoDeviceIsReportedOnceAndTheGameGoesOnSilently) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    MediaPlayer mp1(makeSdlOutput());
    int reports = 0;
    mp1.setOutputFailureHandler([&](const QString& reason) {
        ++reports;
        EXPECT_FALSE(reason.isEmpty());
    });
    mp1.setFileName(tone("a.mp3", {.hz = 440.0, .seconds = 1.0}));
    for (int i = 0; i < 3; ++i) {
        mp1.play();
        mp1.setRate(2.0);
        mp1.halt();
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(mp1.rate(), 2.0);
}

}  // namespace
