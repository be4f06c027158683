#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "player/MediaPlayer.h"
#include "player/decode/OpenAudioStream.h"
#include "player/output/AudioOutput.h"
#include "player/output/SdlOutput.h"
#include "tests/support/AudioAnalysis.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/SanitizerSlowdown.h"
#include "tests/support/SoundFileFixtures.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kPatience = 20s;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A player on a capturing output; the output stays reachable for the checks.
struct CapturedPlayer {
    explicit CapturedPlayer(double pace = 8.0,
                            MediaPlayer::Loudness loudness = MediaPlayer::Loudness::Matched) {
        auto output = std::make_unique<CaptureOutput>(pace);
        capture = output.get();
        player = std::make_unique<MediaPlayer>(std::move(output), loudness);
    }
    CaptureOutput* capture;
    std::unique_ptr<MediaPlayer> player;
};

class MediaPlayerTest : public ::testing::Test {
protected:
    // QTemporaryDir cannot remove names that are not valid UTF-8; the file system can.
    ~MediaPlayerTest() override { std::filesystem::remove_all(dir()); }

    std::filesystem::path dir() const { return m_dir.path().toStdString(); }

    std::string tone(const std::string& name, const ToneShape& sound = {}) const {
        return makeToneMp3(dir(), name, sound).string();
    }

    // Waits until the recording stops growing: the clip has played to its end.
    static CaptureOutput::Recording playToEnd(CapturedPlayer& p) {
        p.player->play();
        std::size_t last = 0;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(150ms);
            const std::size_t now = p.capture->framesRecorded();
            if (now > 0 && now == last) {
                break;
            }
            last = now;
        }
        return p.capture->recording();
    }

    // The frame where the recording first holds `hz`, scanning 10 ms steps.
    static std::size_t onsetOf(const CaptureOutput::Recording& r, double hz) {
        const auto step = static_cast<std::size_t>(r.sampleRate / 100);
        for (std::size_t f = 0; f + 2 * step <= frameCount(r); f += step) {
            if (std::abs(dominantFrequencyHz(r, f, 2 * step) - hz) < hz * 0.02) {
                return f;
            }
        }
        return frameCount(r);
    }

    QTemporaryDir m_dir;
};

TEST_F(MediaPlayerTest, PlaysTheAssignedToneInEveryMpegFlavour) {
    struct Case {
        int sampleRate;
        int channels;
        bool vbr;
        double hz;
        bool freeFormat = false;
    };
    // MPEG 1 (32-48 kHz), MPEG 2 (16-24 kHz) and MPEG 2.5 (8-12 kHz), mono and stereo, CBR, VBR
    // and free format: each plays to its end under the damage guards.
    const Case cases[] = {
        {44100, 2, false, 440.0}, {48000, 2, true, 523.0},        {32000, 1, false, 660.0},
        {22050, 1, true, 330.0},  {16000, 2, false, 392.0},       {11025, 1, false, 294.0},
        {8000, 2, true, 262.0},   {44100, 2, false, 494.0, true}, {22050, 1, false, 587.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sampleRate) + " Hz, " + std::to_string(c.channels) + " ch" +
                     (c.freeFormat ? ", free format" : ""));
        const double seconds = 1.0;
        const std::string path =
            tone("t" + std::to_string(c.sampleRate) + ".mp3", {.hz = c.hz,
                                                               .seconds = seconds,
                                                               .sampleRate = c.sampleRate,
                                                               .channels = c.channels,
                                                               .vbr = c.vbr,
                                                               .freeFormat = c.freeFormat});
        CapturedPlayer p;
        p.player->setFileName(path);
        const auto r = playToEnd(p);
        EXPECT_EQ(r.sampleRate, c.sampleRate);
        EXPECT_EQ(r.channels, c.channels);
        EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, seconds, 0.06);
        EXPECT_NEAR(dominantFrequencyHz(r, 0, frameCount(r)), c.hz, c.hz * 0.01);
    }
}

TEST_F(MediaPlayerTest, HaltStopsTheOutputAndPlayGoesOnFromThere) {
    const std::string path = tone("two.mp3", {.hz = 440.0, .seconds = 2.0, .secondHz = 660.0});
    CapturedPlayer p(4.0);
    p.player->setFileName(path);
    p.player->play();
    ASSERT_TRUE(p.capture->waitForFrames(22050, kPatience));
    p.player->halt();
    const std::size_t atHalt = p.capture->framesRecorded();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(p.capture->framesRecorded(), atHalt);
    EXPECT_LT(atHalt, 44100U);

    p.player->halt();  // twice is harmless
    const auto r = playToEnd(p);
    // Nothing lost, nothing repeated: the clip's two seconds, its pitch change in place.
    EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, 2.0, 0.05);
    EXPECT_NEAR(static_cast<double>(onsetOf(r, 660.0)) / r.sampleRate, 1.0, 0.05);
}

TEST_F(MediaPlayerTest, DoubleRateKeepsThePitchAndHalvesTheTime) {
    const std::string path = tone("two.mp3", {.hz = 440.0, .seconds = 2.0, .secondHz = 660.0});
    CapturedPlayer p;
    p.player->setRate(2.0);
    p.player->setFileName(path);
    const auto r = playToEnd(p);
    EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, 1.0, 0.05);
    const std::size_t onset = onsetOf(r, 660.0);
    EXPECT_NEAR(static_cast<double>(onset) / r.sampleRate, 0.5, 0.05);
    EXPECT_NEAR(dominantFrequencyHz(r, 0, onset), 440.0, 4.0);
    EXPECT_NEAR(dominantFrequencyHz(r, onset, frameCount(r) - onset), 660.0, 6.0);
}

TEST_F(MediaPlayerTest, RateSwitchTakesEffectWithinATenthOfASecond) {
    const std::string path = tone("two.mp3", {.hz = 440.0, .seconds = 2.0, .secondHz = 660.0});
    CapturedPlayer p(2.0);
    p.player->setFileName(path);
    p.player->play();
    ASSERT_TRUE(p.capture->waitForFrames(13230, kPatience));
    p.player->setRate(2.0);
    const double switchSec = static_cast<double>(p.capture->framesRecorded()) / 44100.0;
    const auto r = playToEnd(p);
    // Had the switch been at once, the second tone would start at switchSec + (1 - switchSec) / 2;
    // a delay of d seconds moves it by d / 2.
    const double onsetSec = static_cast<double>(onsetOf(r, 660.0)) / r.sampleRate;
    const double delaySec = 2.0 * (onsetSec - (switchSec + (1.0 - switchSec) / 2.0));
    EXPECT_LT(delaySec, 0.1);
    EXPECT_GT(delaySec, -0.03);
}

// What was stretched ahead at the old tempo is stretched again at the new one: the song goes on
// from where it was heard, nothing lost and nothing repeated, also once the clip has been decoded
// to its end. The clip's length then gives the recording's length.
TEST_F(MediaPlayerTest, TempoSwitchesLoseAndRepeatNothing) {
    const struct {
        const char* name;
        double clipSec;
        std::vector<std::pair<double, double>> switches;  // at this much heard, this rate
    } cases[] = {
        {"to double midway", 2.0, {{0.6, 2.0}}},
        {"to double and back", 2.0, {{0.6, 2.0}, {0.9, 1.0}}},
        {"back and forth quickly", 2.0, {{0.3, 2.0}, {0.35, 1.0}, {0.4, 2.0}, {0.45, 1.0}}},
        {"to double with the clip decoded to its end", 0.5, {{0.42, 2.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tone("clip.mp3", {.hz = 440.0, .seconds = c.clipSec});
        CapturedPlayer p(2.0);
        p.player->setFileName(path);
        p.player->play();
        // Heard and song seconds at the last switch, and the rate since.
        double heardSec = 0.0;
        double songSec = 0.0;
        double rate = 1.0;
        for (const auto& [atSec, newRate] : c.switches) {
            ASSERT_TRUE(
                p.capture->waitForFrames(static_cast<std::size_t>(atSec * 44100), kPatience));
            p.player->setRate(newRate);
            const double nowSec = static_cast<double>(p.capture->framesRecorded()) / 44100.0;
            songSec += (nowSec - heardSec) * rate;
            heardSec = nowSec;
            rate = newRate;
        }
        const auto r = playToEnd(p);
        const double expectedSec = heardSec + (c.clipSec - songSec) / rate;
        EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, expectedSec, 0.03);
    }
}

TEST_F(MediaPlayerTest, RateReadsOneUntilSetThenTheValueLastSet) {
    CapturedPlayer p;
    EXPECT_EQ(p.player->rate(), 1.0);
    p.player->setRate(2.0);
    EXPECT_EQ(p.player->rate(), 2.0);
    p.player->setRate(1.0);
    EXPECT_EQ(p.player->rate(), 1.0);
    for (double bad : {0.0, -1.0, 100.0, std::nan("")}) {
        EXPECT_THROW(p.player->setRate(bad), std::runtime_error);
        EXPECT_EQ(p.player->rate(), 1.0);
    }
}

TEST_F(MediaPlayerTest, LeadingSilenceIsSkipped) {
    const std::string path =
        tone("late.mp3", {.hz = 440.0, .seconds = 1.0, .leadingSilenceSec = 2.0});
    CapturedPlayer p;
    p.player->setFileName(path);
    const auto r = playToEnd(p);
    EXPECT_GT(rmsLevel(r, 0, 441), 0.05);  // the first 10 ms already sound
    EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, 1.0, 0.05);
}

TEST_F(MediaPlayerTest, SilenceBeyondTenSecondsIsNotSkippedFurther) {
    const std::string path =
        tone("later.mp3", {.hz = 440.0, .seconds = 0.5, .leadingSilenceSec = 11.0});
    CapturedPlayer p(40.0);
    p.player->setFileName(path);
    const auto r = playToEnd(p);
    EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, 1.5, 0.05);
    EXPECT_NEAR(static_cast<double>(onsetOf(r, 440.0)) / r.sampleRate, 1.0, 0.05);
}

TEST_F(MediaPlayerTest, ClipEndStopsPlayback) {
    CapturedPlayer p;
    p.player->setFileName(tone("short.mp3", {.seconds = 0.3}));
    const auto r = playToEnd(p);
    EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, 0.3, 0.05);
    p.player->play();  // at the end there is nothing more to hear
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(p.capture->framesRecorded(), frameCount(r));
}

TEST_F(MediaPlayerTest, NewFileWhilePlayingHaltsTheOldOne) {
    CapturedPlayer p(2.0);
    p.player->setFileName(tone("a.mp3", {.hz = 440.0, .seconds = 2.0}));
    p.player->play();
    ASSERT_TRUE(p.capture->waitForFrames(4410, kPatience));
    p.player->setFileName(tone("b.mp3", {.hz = 880.0, .seconds = 0.5, .sampleRate = 22050}));
    const std::size_t atSwitch = p.capture->framesRecorded();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(p.capture->framesRecorded(), atSwitch);  // assigning halts

    p.capture->clearRecording();
    const auto r = playToEnd(p);
    EXPECT_EQ(r.sampleRate, 22050);
    EXPECT_NEAR(dominantFrequencyHz(r, 0, frameCount(r)), 880.0, 8.0);
    EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, 0.5, 0.05);
}

TEST_F(MediaPlayerTest, FileNameGivesBackExactlyWhatWasAssigned) {
    const std::string plain = tone("plain.mp3");
    const std::string umlaut = tone("Grüße aus Köln.mp3");
    const std::string latin1 = tone(std::string("M\xfcller \xe4\xf6.mp3"));  // not UTF-8
    CapturedPlayer p;
    EXPECT_EQ(p.player->fileName(), "");
    for (const std::string& path : {plain, umlaut, latin1, std::string()}) {
        p.player->setFileName(path);
        EXPECT_EQ(p.player->fileName(), path);
    }
    p.player->setFileName(latin1);
    const auto r = playToEnd(p);
    EXPECT_NEAR(dominantFrequencyHz(r, 0, frameCount(r)), 440.0, 4.0);
}

TEST_F(MediaPlayerTest, BadFilesFailInTheAssignment) {
    const std::filesystem::path d = dir();
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(d / name, std::ios::binary) << bytes;
        return (d / name).string();
    };
    // Random bytes; the second stretch once looked like MPEG frames by chance.
    const auto randomBytes = [](unsigned seed, std::size_t size) {
        std::mt19937 engine(seed);
        std::string bytes(size, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(engine());
        }
        return bytes;
    };
    const std::string good = tone("good.mp3");
    std::string head;
    {
        std::ifstream in(good, std::ios::binary);
        head.resize(300);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
    }
    std::filesystem::create_directory(d / "folder.mp3");
    // Tells the kind of file it claims to be by its first bytes, then nothing that decodes.
    const auto claiming = [&](const std::string& magic) { return magic + randomBytes(5, 8192); };
    const std::string id3v2Header("ID3\x03\x00\x00\x00\x00\x00\x10", 10);
    // Real songs that end inside their headers: an Ogg stream's take the first few kilobytes,
    // an ASF file's about 500 bytes, the others' a few dozen (an MP4 file's come last).
    const auto cut = [&](const std::string& name, SoundFileKind kind, std::size_t bytes) {
        return write(
            name,
            fileBytes(makeToneSoundFile(d, name, kind, {.sampleRate = 48000})).substr(0, bytes));
    };
    const auto cutOgg = [&](const std::string& name, SoundFileKind kind) {
        return cut(name, kind, 1000);
    };
    const std::vector<std::string> bad = {
        write("empty.mp3", ""),
        write("garbage.mp3", randomBytes(1, 65536)),
        write("lookalike.mp3", randomBytes(1217, 4096 + 1217 * 37)),
        write("text.mp3", "Dies ist kein Lied, sondern ein Text.\r\nZweite Zeile\r\n"),
        write("cut.mp3", head),
        write("riff.mp3", claiming(std::string("RIFF\x24\x00\x01\x00WAVEfmt ", 16))),
        write("flac.mp3", claiming("fLaC")),
        write("ogg.mp3", claiming(std::string("OggS\x00\x02", 6))),
        write("vorbis.mp3", claiming(std::string("OggS\x00\x02", 6) + std::string(20, '\0') +
                                     std::string("\x01\x1e\x01vorbis", 10))),
        write("opus.mp3", claiming(std::string("OggS\x00\x02", 6) + std::string(20, '\0') +
                                   std::string("\x01\x13OpusHead", 10))),
        cutOgg("vorbiscut.mp3", SoundFileKind::OggVorbis),
        cutOgg("opuscut.mp3", SoundFileKind::OggOpus),
        cut("wavcut.mp3", SoundFileKind::Wav, 30),
        cut("flaccut.mp3", SoundFileKind::Flac, 30),
        cut("m4acut.mp3", SoundFileKind::AacM4a, 40),
        cut("alaccut.mp3", SoundFileKind::AlacM4a, 40),
        cut("adtscut.mp3", SoundFileKind::AdtsAac, 5),
        cut("wmacut.mp3", SoundFileKind::Wma, 300),
        write("tagged.mp3", id3v2Header + std::string(16, '\0') + claiming("fLaC")),
        makeToneSoundFile(d, "noframes.mp3", SoundFileKind::Wav, {.seconds = 0.0}).string(),
        // Rates no stage after the decoder takes.
        makeToneSoundFile(d, "fast.mp3", SoundFileKind::Wav, {.seconds = 0.1, .sampleRate = 384000})
            .string(),
        makeToneSoundFile(d, "slow.mp3", SoundFileKind::Wav,
                          {.hz = 100.0, .seconds = 1.0, .sampleRate = 500})
            .string(),
        (d / "missing.mp3").string(),
        (d / "folder.mp3").string(),
    };
    for (const std::string& path : bad) {
        SCOPED_TRACE(path);
        CapturedPlayer p;
        p.player->setFileName(path);
        EXPECT_THROW(p.player->open(), std::runtime_error);
        // A refused clip leaves nothing to play and no tag text, and the name assigned.
        EXPECT_EQ(p.player->fileName(), path);
        EXPECT_EQ(p.player->clipInfo(MediaPlayer::kClipAuthor), "");
        p.player->play();
        p.player->halt();
        EXPECT_EQ(p.capture->opens(), 0);
    }
}

TEST_F(MediaPlayerTest, TruncatedFilePlaysWhatItHas) {
    const std::string good = tone("long.mp3", {.seconds = 1.0});
    const auto size = std::filesystem::file_size(good);
    const std::string cut = (dir() / "cut.mp3").string();
    std::filesystem::copy_file(good, cut);
    std::filesystem::resize_file(cut, size / 2 + 77);
    CapturedPlayer p;
    p.player->setFileName(cut);
    const auto r = playToEnd(p);
    EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, 0.5, 0.1);
}

// A broken download or a damaged stretch: the song plays up to the damage and then ends quietly,
// where libmpg123 would make full-scale noise of the random bytes.
TEST_F(MediaPlayerTest, DamagedMp3EndsQuietlyAtTheDamage) {
    struct Case {
        const char* label;
        std::size_t goodBytes;
        std::size_t randomBytes;  // 0 for all the rest
    };
    const Case cases[] = {
        {"first 20 KB good, the rest random", 20 * 1024, 0},
        {"2000 random bytes midway", 16000 * 2, 2000},
    };
    const std::string good = tone("good.mp3", {.hz = 440.0, .seconds = 4.0});
    const std::string bytes = fileBytes(good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string damaged = bytes;
        std::mt19937 engine(23);
        const std::size_t end = c.randomBytes == 0 ? damaged.size() : c.goodBytes + c.randomBytes;
        for (std::size_t i = c.goodBytes; i < end; ++i) {
            damaged[i] = static_cast<char>(engine());
        }
        const std::string path = (dir() / "damaged.mp3").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        // As recorded, so the good part's level is the tone's own.
        CapturedPlayer p(8.0, MediaPlayer::Loudness::AsRecorded);
        p.player->setFileName(path);
        const auto r = playToEnd(p);
        // 128 kbit/s after the first frame, which carries the encoder's notes and no audio.
        const double damageSeconds = (static_cast<double>(c.goodBytes) - 417.0) * 8 / 128000;
        const auto damageFrame = static_cast<std::size_t>(damageSeconds * r.sampleRate);
        const double endSeconds = static_cast<double>(frameCount(r)) / r.sampleRate;
        EXPECT_NEAR(endSeconds, damageSeconds, 0.1);
        const auto peak = [&](std::size_t from, std::size_t to) {
            float highest = 0.0F;
            for (std::size_t i = from * 2; i < std::min(to, frameCount(r)) * 2; ++i) {
                highest = std::max(highest, std::abs(r.samples[i]));
            }
            return highest;
        };
        const float goodPeak = peak(0, damageFrame);
        EXPECT_NEAR(goodPeak, 0.5, 0.05);
        EXPECT_LE(peak(damageFrame, frameCount(r)), goodPeak);
    }
}

// Many damages at seeded places: what the decoder gives is always the clean song's beginning, to
// within a tenth of a second of the damage, bit for bit. Without holding back the frame decoded
// last before the decoder notices, dozens of these give sound that is not the song's, a few of
// them peaks of hundreds to millions of times full scale.
TEST_F(MediaPlayerTest, DamagedMp3DecodesOnlyTheSongBeforeTheDamage) {
    const std::string path = tone("clean.mp3", {.hz = 440.0, .seconds = 6.0});
    const std::string bytes = fileBytes(path);
    const auto decodeAll = [](const std::string& file) {
        const std::unique_ptr<AudioStream> stream = openAudioStream(file);
        std::vector<float> all;
        std::vector<float> block(4096 * 2);
        while (const std::size_t got = stream->read(block.data(), 4096)) {
            all.insert(all.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(got * 2));
        }
        return all;
    };
    const std::vector<float> clean = decodeAll(path);
    const std::string damagedPath = (dir() / "damaged.mp3").string();
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 engine(seed);
        const std::size_t at = 8000 + engine() % 40000;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", damage from byte " + std::to_string(at));
        std::string damaged = bytes;
        for (std::size_t i = at; i < damaged.size(); ++i) {
            damaged[i] = static_cast<char>(engine());
        }
        std::ofstream(damagedPath, std::ios::binary | std::ios::trunc) << damaged;
        const std::vector<float> heard = decodeAll(damagedPath);
        ASSERT_LE(heard.size(), clean.size());
        EXPECT_TRUE(std::equal(heard.begin(), heard.end(), clean.begin()));
        const double damageSeconds = (static_cast<double>(at) - 417.0) * 8 / 128000;
        EXPECT_NEAR(static_cast<double>(heard.size()) / 2 / 44100, damageSeconds, 0.1);
    }
}

// Ogg files may chain streams one after the other; a later link cut within its headers ends the
// song there instead of costing the links before it.
TEST_F(MediaPlayerTest, OggChainPlaysItsLinksUpToADamagedOne) {
    struct Case {
        const char* label;
        SoundFileKind kind;
        std::size_t secondLinkBytes;  // 0 for all of it
        double seconds;
    };
    const Case cases[] = {
        {"Vorbis, both links whole", SoundFileKind::OggVorbis, 0, 2.0},
        {"Vorbis, second link cut", SoundFileKind::OggVorbis, 1000, 1.0},
        {"Opus, second link cut", SoundFileKind::OggOpus, 1000, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto link = [&](const std::string& name, double hz) {
            return fileBytes(makeToneSoundFile(dir(), name, c.kind,
                                               {.hz = hz, .seconds = 1.0, .sampleRate = 48000}));
        };
        const std::string second = link("second.ogg", 660.0);
        const std::string path = (dir() / "chain.mp3").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << link("first.ogg", 440.0)
            << (c.secondLinkBytes == 0 ? second : second.substr(0, c.secondLinkBytes));
        CapturedPlayer p;
        p.player->setFileName(path);
        const auto r = playToEnd(p);
        EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, c.seconds, 0.05);
        const auto firstSecond = static_cast<std::size_t>(r.sampleRate) * 9 / 10;
        EXPECT_NEAR(dominantFrequencyHz(r, 0, firstSecond), 440.0, 4.0);
        if (c.seconds > 1.5) {
            EXPECT_NEAR(dominantFrequencyHz(r, frameCount(r) - firstSecond, firstSecond), 660.0,
                        6.0);
        }
    }
}

TEST_F(MediaPlayerTest, ClipInfoReadsAuthorAndTitle) {
    struct Case {
        const char* name;
        TagContent tags;
        const char* author;
        const char* title;
    };
    const Case cases[] = {
        {"both.mp3",
         {"Die Ärzte", "Schrei nach Liebe", TagKind::Id3v2},
         "Die Ärzte",
         "Schrei nach Liebe"},
        {"author.mp3", {"Nena", "", TagKind::Id3v2}, "Nena", ""},
        {"title.mp3", {"", "Über den Wolken", TagKind::Id3v2}, "", "Über den Wolken"},
        {"none.mp3", {}, "", ""},
        {"utf16.mp3",
         {"Herbert Grönemeyer", "Männer ♪", TagKind::Id3v2Utf16},
         "Herbert Grönemeyer",
         "Männer ♪"},
        {"v1.mp3", {"Falco", "Jeanny", TagKind::Id3v1}, "Falco", "Jeanny"},
        {"ape.mp3", {"Kraftwerk", "Autobahn", TagKind::Ape}, "Kraftwerk", "Autobahn"},
        {"big.mp3", {"Rammstein", "Sonne", TagKind::Id3v2, 300000}, "Rammstein", "Sonne"},
    };
    CapturedPlayer id3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        id3.player->setFileName(makeToneMp3(dir(), c.name, {}, c.tags).string());
        EXPECT_EQ(id3.player->clipInfo(MediaPlayer::kClipAuthor), QString::fromUtf8(c.author));
        EXPECT_EQ(id3.player->clipInfo(MediaPlayer::kClipTitle), QString::fromUtf8(c.title));
        EXPECT_EQ(id3.player->clipInfo(static_cast<MediaPlayer::ClipInfoKind>(7)), "");
    }
    // Reading tags never opens the sound output.
    EXPECT_EQ(id3.capture->opens(), 0);

    CapturedPlayer none;
    EXPECT_EQ(none.player->clipInfo(MediaPlayer::kClipTitle), "");
}

TEST_F(MediaPlayerTest, LargeTagAheadOfTheAudioPlays) {
    const auto path = makeToneMp3(dir(), "big.mp3", {.hz = 523.0, .seconds = 0.5},
                                  {"A", "B", TagKind::Id3v2, 500000});
    CapturedPlayer p;
    p.player->setFileName(path.string());
    const auto r = playToEnd(p);
    EXPECT_NEAR(dominantFrequencyHz(r, 0, frameCount(r)), 523.0, 5.0);
}

// A tag of many frames costs the open no more than its bytes: the decoder skips the tag, which
// only the tag reader reads. Handled frame by frame in the decoder too, 100 000 frames took it
// some fourteen seconds.
TEST_F(MediaPlayerTest, ATagOfManyFramesOpensAtOnceAndPlays) {
    const std::string path =
        makeManyFramesMp3(dir(), "viele.mp3", 100'000, {.hz = 440.0, .seconds = 0.5}, "Titel")
            .string();
    CapturedPlayer p;
    const auto start = std::chrono::steady_clock::now();
    p.player->setFileName(path);
    p.player->open();
    EXPECT_EQ(p.player->clipInfo(MediaPlayer::kClipTitle), "Titel");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s * kSanitizerSlowdown);
    const auto r = playToEnd(p);
    EXPECT_NEAR(dominantFrequencyHz(r, 0, frameCount(r)), 440.0, 5.0);
}

TEST_F(MediaPlayerTest, ClipInfoFailsWhenTheTagsCannotBeRead) {
    const std::string path = tone("gone.mp3");
    CapturedPlayer id3;
    id3.player->setFileName(path);
    std::filesystem::remove(path);
    EXPECT_THROW(id3.player->clipInfo(MediaPlayer::kClipAuthor), std::runtime_error);
}

TEST_F(MediaPlayerTest, HaltAndPlayAreHarmlessWithoutAClip) {
    CapturedPlayer p;
    p.player->halt();
    p.player->play();
    p.player->halt();
    p.player->setFileName("");
    p.player->play();
    EXPECT_EQ(p.capture->opens(), 0);
}

TEST_F(MediaPlayerTest, PlayerDestroyedWhilePlayingShutsDown) {
    const std::string path = tone("long.mp3", {.seconds = 3.0});
    for (double pace : {1.0, 50.0}) {
        CapturedPlayer p(pace);
        p.player->setFileName(path);
        p.player->play();
        ASSERT_TRUE(p.capture->waitForFrames(1000, kPatience));
        p.player.reset();
    }
}

// The game thread plays, halts, switches tempo and clips in any order while the output pulls, on
// both outputs, and drops the player wherever the storm ends. Under ThreadSanitizer
// (TONLOTTO_TSAN) this walks every handshake between the game, the worker and the output thread.
TEST_F(MediaPlayerTest, CallsInAnyOrderWhilePlayingLeaveThePlayerSound) {
    const std::string stereo = tone("stereo.mp3", {.hz = 440.0, .seconds = 2.0});
    const std::string mono =
        tone("mono.mp3", {.hz = 880.0, .seconds = 0.5, .sampleRate = 22050, .channels = 1});
    const auto storm = [&](MediaPlayer& player, unsigned seed) {
        std::mt19937 engine(seed);
        for (int step = 0; step < 300; ++step) {
            switch (engine() % 5) {
                case 0:
                case 1:
                    player.play();
                    break;
                case 2:
                    player.halt();
                    break;
                case 3:
                    player.setRate(engine() % 2 == 0 ? 1.0 : 2.0);
                    break;
                default:
                    player.setFileName(engine() % 2 == 0 ? stereo : mono);
                    break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(engine() % 3000));
        }
    };
    for (unsigned seed : {1U, 2U}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        MediaPlayer onCard(makeSdlOutput());
        storm(onCard, seed);

        CapturedPlayer p(4.0);
        storm(*p.player, seed);
        // Afterwards it plays a clip as if nothing had happened.
        p.player->setRate(1.0);
        p.player->setFileName(mono);
        p.capture->clearRecording();
        const auto r = playToEnd(p);
        EXPECT_EQ(r.sampleRate, 22050);
        EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, 0.5, 0.05);
        EXPECT_NEAR(dominantFrequencyHz(r, 0, frameCount(r)), 880.0, 8.0);
    }
}

// A tagger that goes by the .mp3 name puts an ID3v2 tag ahead of any content: the audio behind
// it plays, and the tag's text is the clip's.
TEST_F(MediaPlayerTest, OtherFormatsBehindAnId3v2TagPlayAndShowItsText) {
    struct Case {
        const char* label;
        SoundFileKind kind;
        int sampleRate;
    };
    const Case cases[] = {{"Wav", SoundFileKind::Wav, 44100},
                          {"OggVorbis", SoundFileKind::OggVorbis, 44100},
                          {"OggOpus", SoundFileKind::OggOpus, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CapturedPlayer p;
        p.player->setFileName(
            makeToneSoundFile(dir(), "tagged.mp3", c.kind,
                              {.hz = 523.0, .seconds = 0.5, .sampleRate = c.sampleRate}, "Nena",
                              "99 Luftballons", TagPlace::Id3v2Ahead)
                .string());
        EXPECT_EQ(p.player->clipInfo(MediaPlayer::kClipAuthor), "Nena");
        EXPECT_EQ(p.player->clipInfo(MediaPlayer::kClipTitle), "99 Luftballons");
        const auto r = playToEnd(p);
        EXPECT_EQ(r.sampleRate, c.sampleRate);
        EXPECT_NEAR(static_cast<double>(frameCount(r)) / r.sampleRate, 0.5, 0.05);
        EXPECT_NEAR(dominantFrequencyHz(r, 0, frameCount(r)), 523.0, 5.0);
    }
}

// Songs that are no MPEG audio, each under an .mp3 name: the player goes by their content.
struct OtherFormat {
    const char* label;
    SoundFileKind kind;
    int sampleRate;
    int channels;
    int playedChannels;
    TagPlace tags = TagPlace::OwnTags;
    // How far the codec spreads a change of sound in time: WMA codes in blocks of 2048 samples,
    // and a block that holds the tone's start or its change of pitch sounds of it throughout.
    int smearSamples = 0;
};

const OtherFormat kOtherFormats[] = {
    {"Wav", SoundFileKind::Wav, 44100, 2, 2},
    {"MonoWav", SoundFileKind::Wav, 22050, 1, 1},
    {"Wav192kHz", SoundFileKind::Wav, 192000, 2, 2},
    {"SixChannelWavAsItsMonoMix", SoundFileKind::Wav, 48000, 6, 1},
    {"Flac", SoundFileKind::Flac, 44100, 2, 2},
    {"FlacBehindAnId3v2Tag", SoundFileKind::Flac, 48000, 2, 2, TagPlace::Id3v2Ahead},
    {"OggVorbis", SoundFileKind::OggVorbis, 44100, 2, 2},
    {"MonoOggVorbis", SoundFileKind::OggVorbis, 32000, 1, 1},
    {"SixChannelOggVorbisAsItsMonoMix", SoundFileKind::OggVorbis, 48000, 6, 1},
    {"OggOpus", SoundFileKind::OggOpus, 48000, 2, 2},
    {"MonoOggOpus", SoundFileKind::OggOpus, 48000, 1, 1},
    {"SixChannelOggOpusAsItsMonoMix", SoundFileKind::OggOpus, 48000, 6, 1},
    {"AacM4a", SoundFileKind::AacM4a, 44100, 2, 2},
    {"MonoAacM4a", SoundFileKind::AacM4a, 22050, 1, 1},
    {"AdtsAac", SoundFileKind::AdtsAac, 48000, 2, 2},
    {"AlacM4a", SoundFileKind::AlacM4a, 44100, 2, 2},
    {"Wma", SoundFileKind::Wma, 44100, 2, 2, TagPlace::OwnTags, 2048},
    {"MonoWma", SoundFileKind::Wma, 32000, 1, 1, TagPlace::OwnTags, 2048},
    {"Aiff", SoundFileKind::Aiff, 44100, 2, 2},
    {"WavPack", SoundFileKind::WavPack, 44100, 2, 2},
    // The second link at 48 kHz mono plays in the first one's shape.
    {"ChainedOggChangingRateAndChannels", SoundFileKind::ChainedOgg, 44100, 2, 2},
};

class OtherFormatTest : public MediaPlayerTest, public ::testing::WithParamInterface<OtherFormat> {
protected:
    std::string song(const ToneShape& sound, const std::string& artist = {},
                     const std::string& title = {}) const {
        const OtherFormat& f = GetParam();
        ToneShape shaped = sound;
        shaped.sampleRate = f.sampleRate;
        shaped.channels = f.channels;
        return makeToneSoundFile(dir(), "song.mp3", f.kind, shaped, artist, title, f.tags).string();
    }

    static double seconds(const CaptureOutput::Recording& r, std::size_t frames) {
        return static_cast<double>(frames) / r.sampleRate;
    }

    // The tolerance of a time in the recording.
    static double slack() {
        return 0.05 + static_cast<double>(GetParam().smearSamples) / GetParam().sampleRate;
    }
};

TEST_P(OtherFormatTest, PlaysHaltsAndGoesOnFromThere) {
    // As recorded, so the decoder's own level shows.
    CapturedPlayer p(4.0, MediaPlayer::Loudness::AsRecorded);
    p.player->setFileName(song({.hz = 440.0, .seconds = 2.0, .secondHz = 660.0}));
    p.player->play();
    ASSERT_TRUE(
        p.capture->waitForFrames(static_cast<std::size_t>(GetParam().sampleRate / 2), kPatience));
    p.player->halt();
    const std::size_t atHalt = p.capture->framesRecorded();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(p.capture->framesRecorded(), atHalt);

    const auto r = playToEnd(p);
    EXPECT_EQ(r.sampleRate, GetParam().sampleRate);
    EXPECT_EQ(r.channels, GetParam().playedChannels);
    EXPECT_NEAR(seconds(r, frameCount(r)), 2.0, slack());
    const std::size_t onset = onsetOf(r, 660.0);
    EXPECT_NEAR(seconds(r, onset), 1.0, slack());
    EXPECT_NEAR(dominantFrequencyHz(r, 0, onset), 440.0, 4.0);
    // The level of the half-scale tone; a Vorbis encoder low-passes the sixth (LFE) channel.
    EXPECT_NEAR(rmsLevel(r, 0, onset), 0.5 / std::sqrt(2.0), 0.07);
}

TEST_P(OtherFormatTest, LeadingSilenceIsSkipped) {
    CapturedPlayer p(8.0, MediaPlayer::Loudness::AsRecorded);
    p.player->setFileName(song({.hz = 440.0, .seconds = 1.0, .leadingSilenceSec = 2.0}));
    const auto r = playToEnd(p);
    const auto smear = static_cast<std::size_t>(GetParam().smearSamples);
    EXPECT_GT(rmsLevel(r, smear, static_cast<std::size_t>(r.sampleRate / 100)), 0.1);
    EXPECT_NEAR(seconds(r, frameCount(r)), 1.0, slack());
}

// A tone from the file's first sample sounds from the clip's first sample: no codec's priming
// is played ahead of it.
TEST_P(OtherFormatTest, SoundStartsAtTheFirstSample) {
    CapturedPlayer p(8.0, MediaPlayer::Loudness::AsRecorded);
    p.player->setFileName(song({.hz = 440.0, .seconds = 0.5}));
    const auto r = playToEnd(p);
    const auto smear = static_cast<std::size_t>(GetParam().smearSamples);
    EXPECT_GT(rmsLevel(r, smear, static_cast<std::size_t>(r.sampleRate / 200)), 0.2);
}

TEST_P(OtherFormatTest, DoubleRateKeepsThePitchAndHalvesTheTime) {
    CapturedPlayer p;
    p.player->setRate(2.0);
    p.player->setFileName(song({.hz = 440.0, .seconds = 2.0, .secondHz = 660.0}));
    const auto r = playToEnd(p);
    EXPECT_NEAR(seconds(r, frameCount(r)), 1.0, slack());
    const std::size_t onset = onsetOf(r, 660.0);
    EXPECT_NEAR(seconds(r, onset), 0.5, slack());
    EXPECT_NEAR(dominantFrequencyHz(r, 0, onset), 440.0, 4.0);
    EXPECT_NEAR(dominantFrequencyHz(r, onset, frameCount(r) - onset), 660.0, 6.0);
}

TEST_P(OtherFormatTest, ClipInfoReadsTheFormatsOwnTags) {
    CapturedPlayer id3;
    id3.player->setFileName(song({.seconds = 0.2}, "Die Ärzte", "Männer ♪"));
    EXPECT_EQ(id3.player->clipInfo(MediaPlayer::kClipAuthor), "Die Ärzte");
    EXPECT_EQ(id3.player->clipInfo(MediaPlayer::kClipTitle), "Männer ♪");

    id3.player->setFileName(song({.seconds = 0.2}, "", "Über den Wolken"));
    EXPECT_EQ(id3.player->clipInfo(MediaPlayer::kClipAuthor), "");
    EXPECT_EQ(id3.player->clipInfo(MediaPlayer::kClipTitle), "Über den Wolken");

    id3.player->setFileName(song({.seconds = 0.2}));
    EXPECT_EQ(id3.player->clipInfo(MediaPlayer::kClipAuthor), "");
    EXPECT_EQ(id3.player->clipInfo(MediaPlayer::kClipTitle), "");
    EXPECT_EQ(id3.capture->opens(), 0);
}

INSTANTIATE_TEST_SUITE_P(UnderAnMp3Name, OtherFormatTest, ::testing::ValuesIn(kOtherFormats),
                         [](const auto& info) { return std::string(info.param.label); });

// An output whose device cannot be opened while it is broken.
class BrokenOutput final : public AudioOutput {
public:
    void open(const AudioFormat&, AudioSource&) override {
        ++opens;
        if (broken) {
            throw std::runtime_error("kein Gerät");
        }
    }
    void setPaused(bool) override { ++pauses; }
    bool broken = true;
    int opens = 0;
    int pauses = 0;
};

TEST_F(MediaPlayerTest, OutputFailureIsReportedOncePerOutageAndEachClipTriesAgain) {
    auto output = std::make_unique<BrokenOutput>();
    BrokenOutput* device = output.get();
    MediaPlayer player(std::move(output));
    std::vector<QString> reasons;
    player.setOutputFailureHandler([&](const QString& reason) { reasons.push_back(reason); });
    const std::string path = tone("a.mp3");
    const auto rounds = [&](int count) {
        for (int round = 0; round < count; ++round) {
            player.setFileName(path);
            player.play();
            player.setRate(2.0);
            player.halt();
            player.play();
            player.setRate(1.0);
        }
    };
    rounds(3);
    ASSERT_EQ(reasons.size(), 1U);
    EXPECT_TRUE(reasons.front().contains("kein Gerät"));
    EXPECT_EQ(device->opens, 3) << "each new clip asks the output again, a resume does not";
    EXPECT_EQ(device->pauses, 0);
    EXPECT_EQ(player.fileName(), path);
    EXPECT_EQ(player.rate(), 1.0);

    // The device is back: the next clip plays, and a second outage is told again.
    device->broken = false;
    rounds(1);
    EXPECT_GT(device->pauses, 0);
    EXPECT_EQ(reasons.size(), 1U);
    device->broken = true;
    rounds(2);
    EXPECT_EQ(reasons.size(), 2U);
}

}  // namespace
