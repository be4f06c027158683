/*
 * Builds synthetic songs as sample vectors, plays them through MediaPlayer into a CaptureOutput
 * and measures what was recorded. A generator feeds song(), the fixture writes the samples to a
 * temporary WAV or MP3 file, and played() waits until the recording stops growing. The checks then
 * compare loudness, peaks or block-wise gain of the recording with the samples that went in. The
 * recording accumulates across plays, so a test that calls played() twice must clear it in
 * between.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <ebur128.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "player/MediaPlayer.h"
#include "tests/support/CaptureOutput.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kPatience = 20s;
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr double kTargetLufs = -18.0;
// A peak of -1 dBFS as a linear sample value, about 0.891, so that it compares directly with
// peakOf().
const double kCeiling = std::pow(10.0, -1.0 / 20.0);

// Inverse of fromDb() for positive levels: 0.5 gives about -6 dB. A level of zero gives minus
// infinity.
double dbOf(double level) {
    return 20.0 * std::log10(level);
}

double fromDb(double db) {
    return std::pow(10.0, db / 20.0);
}

// A song's samples, stereo at 44.1 kHz, from a function of the time that gives one sample.
std::vector<float> song(double seconds, const std::function<double(double)>& at) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> samples;
    samples.reserve(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        // Calls the function once per frame and stores the value in both channels, so left and
        // right are identical. Eight seconds make 352800 frames, which are 705600 floats.
        samples.insert(samples.end(), kChannels,
                       static_cast<float>(at(static_cast<double>(i) / kRate)));
    }
    return samples;
}

double sine(double t, double amplitude) {
    return amplitude * std::sin(2.0 * std::numbers::pi * 440.0 * t);
}

// The three songs of different loudness and crest factor, and a song that drops by 30 dB.
std::vector<float> quietSine() {
    return song(8.0, [](double t) { return sine(t, fromDb(-29.0)); });
}

// The fixed seed makes repeated calls give the same samples. The time is ignored: the noise relies
// on song() asking for one value per frame in order. tanh flattens the peaks, which stay within
// 0.25 while the average level is high.
std::vector<float> loudCompressedNoise() {
    std::mt19937 chance(25);
    std::normal_distribution<double> noise;
    return song(8.0, [&](double) { return 0.25 * std::tanh(3.0 * noise(chance)); });
}

// Rises steadily by 3 dB a second, from -30 dBFS at the start to -6 dBFS at the end of the eight
// seconds.
std::vector<float> swellingTone() {
    return song(8.0, [](double t) { return sine(t, fromDb(-30.0 + 3.0 * t)); });
}

std::vector<float> loudThenQuiet() {
    return song(8.0, [](double t) { return sine(t, fromDb(t < 2.0 ? -6.0 : -36.0)); });
}

std::vector<float> silence(double seconds) {
    return song(seconds, [](double) { return 0.0; });
}

enum class Format { Wav, Mp3 };

// A 32-bit float WAV: RIFF, a "fmt " chunk of IEEE float samples, the "data" chunk.
void writeWav(const std::filesystem::path& path, const std::vector<float>& samples) {
    // The header's numbers are written byte by byte, lowest byte first, as RIFF requires.
    const auto put32 = [](std::ofstream& out, std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.put(static_cast<char>((value >> shift) & 0xff));
        }
    };
    const auto put16 = [](std::ofstream& out, std::uint16_t value) {
        out.put(static_cast<char>(value & 0xff));
        out.put(static_cast<char>(value >> 8));
    };
    constexpr std::uint16_t kIeeeFloat = 3;
    constexpr std::uint16_t kBytesPerSample = sizeof(float);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts what follows its own field: 4 bytes of "WAVE", 24 for the fmt chunk
    // with its header, 8 for the data chunk's header, then the samples.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, kIeeeFloat);
    put16(out, kChannels);
    put32(out, kRate);
    put32(out, kRate * kChannels * kBytesPerSample);
    put16(out, kChannels * kBytesPerSample);
    put16(out, 8 * kBytesPerSample);
    out.write("data", 4);
    put32(out, dataBytes);
    // The floats go out as they lie in memory, which matches the format on a little-endian
    // machine.
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    // A failed ASSERT returns from this function only; the caller carries on with the path.
    ASSERT_TRUE(out) << path;
}

void writeMp3(const std::filesystem::path& path, const std::vector<float>& samples) {
    const std::filesystem::path raw = path.string() + ".raw";
    {
        // The inner scope closes the stream, so that the raw samples are flushed to disk before
        // the encoder reads them.
        std::ofstream out(raw, std::ios::binary);
        for (const float value : samples) {
            // Clamping first keeps the product within ±32767, so the narrowing to 16 bits cannot
            // wrap.
            const auto sample =
                static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0F, 1.0F) * 32767.0));
            out.put(static_cast<char>(sample & 0xff));
            out.put(static_cast<char>((sample >> 8) & 0xff));
        }
    }
    QProcess lame;
    lame.start("lame",
               {"--quiet", "--noreplaygain", "-r", "-s", "44.1", "--signed", "--bitwidth", "16",
                "--little-endian", "-m", "j", "-b", "192", QString::fromStdString(raw.string()),
                QString::fromStdString(path.string())});
    // Also fails when the lame program cannot be started, since waitForFinished then returns
    // false.
    ASSERT_TRUE(lame.waitForFinished(60000) && lame.exitCode() == 0)
        << lame.readAllStandardError().toStdString();
    std::filesystem::remove(raw);
}

// Integrated loudness in LUFS of interleaved stereo samples, by libebur128.
double integratedLufs(const std::vector<float>& samples) {
    ebur128_state* meter = ebur128_init(kChannels, kRate, EBUR128_MODE_I);
    // The library counts frames, not single samples, hence the division by the channels.
    ebur128_add_frames_float(meter, samples.data(), samples.size() / kChannels);
    double lufs = -HUGE_VAL;
    ebur128_loudness_global(meter, &lufs);
    ebur128_destroy(&meter);
    return lufs;
}

double peakOf(const std::vector<float>& samples) {
    double peak = 0.0;
    for (const float s : samples) {
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
    }
    return peak;
}

// Averages over both channels together. The range must lie within the samples and must not be
// empty, or the division gives no number.
double rmsOf(const std::vector<float>& samples, std::size_t firstFrame, std::size_t frames) {
    double sum = 0.0;
    const auto first = samples.begin() + static_cast<std::ptrdiff_t>(firstFrame * kChannels);
    for (auto s = first; s < first + static_cast<std::ptrdiff_t>(frames * kChannels); ++s) {
        sum += static_cast<double>(*s) * *s;
    }
    return std::sqrt(sum / static_cast<double>(frames * kChannels));
}

class LoudnessTest : public ::testing::Test {
protected:
    // A player on a capturing output, four times faster than real time.
    LoudnessTest() {
        auto output = std::make_unique<CaptureOutput>(4.0);
        // The pointer is taken before ownership moves to the player; it stays usable only as long
        // as m_player lives.
        m_capture = output.get();
        m_player = std::make_unique<MediaPlayer>(std::move(output));
    }

    // Both names end in .mp3, so the name does not tell a WAV from an MP3. A second call with the
    // same format overwrites the first file.
    std::string file(const std::vector<float>& samples, Format format) const {
        const std::filesystem::path path = std::filesystem::path(m_dir.path().toStdString()) /
                                           (format == Format::Wav ? "wav.mp3" : "song.mp3");
        if (format == Format::Wav) {
            writeWav(path, samples);
        } else {
            writeMp3(path, samples);
        }
        return path.string();
    }

    // Plays the song to its end and gives all that was heard.
    std::vector<float> played(const std::vector<float>& samples, Format format = Format::Wav,
                              double rate = 1.0) {
        m_player->setRate(rate);
        m_player->setFileName(file(samples, format));
        m_player->play();
        waitForTheEnd();
        return m_capture->recording().samples;
    }

    void waitForTheEnd() const {
        std::size_t last = 0;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(150ms);
            const std::size_t now = m_capture->framesRecorded();
            // The end is two polls in a row with the same count. Zero does not count, because
            // before the first frame arrives the recording also stands still. At the deadline it
            // returns without failing, so callers must check what they got.
            if (now > 0 && now == last) {
                return;
            }
            last = now;
        }
    }

    QTemporaryDir m_dir;
    CaptureOutput* m_capture;
    // Declared after the directory and therefore destroyed first: the player is gone before its
    // files are removed.
    std::unique_ptr<MediaPlayer> m_player;
};

struct Song {
    const char* name;
    std::vector<float> (*make)();
    double quietestLufs;  // what the song itself measures, at least and at most
    double loudestLufs;
};

const Song kSongs[] = {
    {"QuietSine", quietSine, -30.0, -29.0},
    {"LoudCompressedNoise", loudCompressedNoise, -8.0, -6.0},
    {"SwellingTone", swellingTone, -14.5, -12.0},
};

struct Playing {
    Song song;
    Format format;
    double rate;
};

// Becomes part of the test's name, so it must be unique for each combination and hold only letters
// and digits.
std::string describe(const Playing& p) {
    return std::string(p.song.name) + (p.format == Format::Wav ? "Wav" : "Mp3") +
           (p.rate == 1.0 ? "" : "AtDoubleSpeed");
}

// GoogleTest finds this overload by its name and prints a failing parameter with it instead of its
// raw bytes.
void PrintTo(const Playing& p, std::ostream* out) {
    *out << describe(p);
}

class EveryLoudnessTest : public LoudnessTest, public ::testing::WithParamInterface<Playing> {};

TEST_P(EveryLoudnessTest, PlaysAtTheTargetWithPeaksUnderTheCeiling) {
    const std::vector<float> samples = GetParam().song.make();
    const double asRecorded = integratedLufs(samples);
    // Checks the generated song itself first, so that a changed generator is not mistaken for a
    // fault in the player.
    ASSERT_GE(asRecorded, GetParam().song.quietestLufs);
    ASSERT_LE(asRecorded, GetParam().song.loudestLufs);

    const std::vector<float> heard = played(samples, GetParam().format, GetParam().rate);
    // Double speed gives about half the samples; a third is a lower bound for both rates that
    // still catches a playback cut short.
    ASSERT_GT(heard.size(), samples.size() / 3);
    EXPECT_NEAR(integratedLufs(heard), kTargetLufs, 1.0) << "as recorded: " << asRecorded;
    EXPECT_LE(peakOf(heard), kCeiling);
}

std::string playingName(const ::testing::TestParamInfo<Playing>& info) {
    return describe(info.param);
}

std::vector<Playing> everyPlaying() {
    std::vector<Playing> all;
    for (const Song& s : kSongs) {
        for (const Format f : {Format::Wav, Format::Mp3}) {
            for (const double rate : {1.0, 2.0}) {
                all.push_back({s, f, rate});
            }
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Songs, EveryLoudnessTest, ::testing::ValuesIn(everyPlaying()),
                         playingName);

// The gain of each 100 ms heard against the same 100 ms of the song, in dB. At rate 1 the
// recording lines up with the song frame by frame.
std::vector<double> gainsDb(const std::vector<float>& samples, const std::vector<float>& heard) {
    const std::size_t block = kRate / 10;
    std::vector<double> gains;
    // An incomplete last block is dropped. The song must not be silent in any block, as its level
    // is the divisor.
    for (std::size_t f = 0; (f + block) * kChannels <= std::min(samples.size(), heard.size());
         f += block) {
        gains.push_back(dbOf(rmsOf(heard, f, block) / rmsOf(samples, f, block)));
    }
    return gains;
}

TEST_F(LoudnessTest, GainRisesAtMostOneDecibelPerTenthOfASecond) {
    for (const auto make : {quietSine, loudCompressedNoise, swellingTone, loudThenQuiet}) {
        const std::vector<float> samples = make();
        const std::vector<float> heard = played(samples);
        const std::vector<double> gains = gainsDb(samples, heard);
        ASSERT_GT(gains.size(), 60U);
        // From 400 ms on.
        for (std::size_t b = 5; b < gains.size(); ++b) {
            // Only rises are limited; the gain may fall as fast as it likes. The extra 0.05 dB is
            // measuring tolerance.
            EXPECT_LE(gains[b] - gains[b - 1], 1.05) << "at " << b * 100 << " ms";
        }
        m_capture->clearRecording();
    }
}

TEST_F(LoudnessTest, QuietPassageAfterALoudOneIsLiftedSlowlyToTheTargetAndNoFurther) {
    const std::vector<float> samples = loudThenQuiet();
    const std::vector<double> gains = gainsDb(samples, played(samples));
    // The loud part at -6 dBFS comes down to -18 LUFS, the quiet one at -36 dBFS goes up by
    // the most the gain gives.
    EXPECT_NEAR(gains[10], kTargetLufs - (-6.0 - 0.691), 1.0);
    // The quiet part measures about -36.7 LUFS and would need almost 19 dB to reach the target, so
    // the gain stops at its limit of 12 dB.
    EXPECT_NEAR(gains.back(), 12.0, 0.2);
    // 21 dB at 1 dB per 100 ms take two seconds at least.
    const auto reached =
        std::find_if(gains.begin() + 20, gains.end(), [](double db) { return db > 11.0; }) -
        gains.begin();
    // The loud part ends with block 19. If no block exceeded 11 dB, the index would be the block
    // count and pass here, but the check of the last gain would already have failed.
    EXPECT_GE(reached, 20 + 19);
}

TEST_F(LoudnessTest, PeaksOfAQuietSongWithLoudClicksStayUnderTheCeiling) {
    // A quiet tone with a 5 ms click at -3 dBFS every half second: the gain it wants would lift
    // the clicks far past full scale.
    const std::vector<float> samples = song(8.0, [](double t) {
        // A click holds a constant 0.708, which leaves only about 2 dB up to the ceiling.
        return std::fmod(t, 0.5) < 0.005 ? fromDb(-3.0) : sine(t, fromDb(-32.0));
    });
    const std::vector<float> heard = played(samples);
    EXPECT_LE(peakOf(heard), kCeiling);
    // Between the clicks it is still lifted.
    EXPECT_GT(integratedLufs(heard), integratedLufs(samples) + 1.0);
}

TEST_F(LoudnessTest, DigitalSilenceStaysSilent) {
    // A faint tone, three seconds of nothing, the tone again.
    const std::vector<float> tone = song(1.0, [](double t) { return sine(t, 0.01); });
    const std::vector<float> quiet = silence(3.0);
    std::vector<float> gap = tone;
    gap.insert(gap.end(), quiet.begin(), quiet.end());
    gap.insert(gap.end(), tone.begin(), tone.end());

    const std::vector<float> heard = played(gap);
    // Also guarantees that the range examined below lies inside the recording.
    ASSERT_GE(heard.size(), gap.size() - kRate / 10 * kChannels);
    // The silence lasts from 1.0 s to 4.0 s; the check covers 1.1 s to 3.9 s, leaving a tenth of a
    // second at each edge.
    const auto from = heard.begin() + static_cast<std::ptrdiff_t>(kRate * 11 / 10 * kChannels);
    const auto to = heard.begin() + static_cast<std::ptrdiff_t>(kRate * 39 / 10 * kChannels);
    EXPECT_TRUE(std::all_of(from, to, [](float s) { return s == 0.0F; }));

    m_capture->clearRecording();
    // Beyond the ten seconds of lead-in that are skipped, silence plays as silence.
    const std::vector<float> silent = played(silence(12.0));
    // About two of the twelve seconds should remain. Without this check an empty recording would
    // pass the next one.
    EXPECT_GT(silent.size(), static_cast<std::size_t>(kRate * kChannels));
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return s == 0.0F; }));
}

TEST_F(LoudnessTest, HaltAndDoubleSpeedKeepTheLevel) {
    const std::vector<float> samples = quietSine();
    m_player->setFileName(file(samples, Format::Wav));
    m_player->play();
    ASSERT_TRUE(m_capture->waitForFrames(2 * kRate, kPatience));
    m_player->halt();
    const std::size_t atHalt = m_capture->framesRecorded();
    m_player->setRate(2.0);
    m_player->play();
    waitForTheEnd();
    const std::vector<float> heard = m_capture->recording().samples;
    // At least two seconds were heard before the halt, so the subtraction cannot wrap below zero.
    const double before = rmsOf(heard, atHalt - kRate, kRate);
    // The half second after resuming covers one second of the song. The tone is steady, so a
    // difference in level comes from the player's gain and not from the song.
    const double after = rmsOf(heard, atHalt, kRate / 2);
    EXPECT_NEAR(dbOf(after / before), 0.0, 0.5);
}

}  // namespace
