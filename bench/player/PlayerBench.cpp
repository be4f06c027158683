// Prints the player's figures: time to the first sample, halt, CPU per second of playback and
// the tag reader's cost. Run from the build folder: bench/PlayerBench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench/BenchHelp.h"
#include "player/MediaPlayer.h"
#include "player/output/SdlOutput.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/SoundFileFixtures.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy. The list must not be empty; for the 100 runs left in firstSample it returns
// position 50, the upper middle value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts the CPU time of all threads in the process, so work done off the calling thread is
// included, while sleeping adds next to nothing.
double processCpuSec() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Switches between two clips, so that each run has to open a different file from the one loaded
// before.
void firstSample(const std::string& a, const std::string& b) {
    // A capturing output that polls every few microseconds, so the figure is the player's own
    // time until a sample is there to take; a card adds at most its period (11.6 ms at 512).
    auto output = std::make_unique<CaptureOutput>(1000.0);
    // Taken before the move, which leaves output null. The player owns the object from then on, so
    // this pointer must not be used after the player is gone.
    CaptureOutput* capture = output.get();
    MediaPlayer player(std::move(output));
    std::vector<double> runs;
    for (int i = 0; i < 101; ++i) {
        // Halting comes before clearing; the other way round, a late sample of the previous clip
        // could be recorded as the first of this run.
        player.halt();
        capture->clearRecording();
        const auto start = Clock::now();
        player.setFileName(i % 2 == 0 ? a : b);
        player.play();
        capture->waitForFrames(1, 2s);
        // Uses the time stamped on the frame, not the time the wait returned, so the delay in
        // waking this thread is not counted.
        runs.push_back(ms(*capture->firstFrameTime() - start));
    }
    // Set aside because it includes opening the output; median, maximum and run count then cover
    // the other 100.
    const double first = runs.front();
    runs.erase(runs.begin());
    std::printf(
        "setFileName + play() to first sample: median %.2f ms, max %.2f ms (%zu runs; "
        "first run, opening the output: %.2f ms)\n",
        median(runs), *std::max_element(runs.begin(), runs.end()), runs.size(), first);
}

// The clip is set once, and every pass starts it again with play(). The clock runs only around
// halt(), so starting is not part of the figure.
void haltToSilence(const std::string& clip) {
    MediaPlayer player(makeSdlOutput());
    player.setFileName(clip);
    std::vector<double> runs;
    for (int i = 0; i < 50; ++i) {
        player.play();
        // Longer than one 11.6 ms period, to give the output time to take samples before the halt.
        std::this_thread::sleep_for(20ms);
        const auto start = Clock::now();
        player.halt();
        runs.push_back(ms(Clock::now() - start));
    }
    std::printf(
        "halt() until the card gets no more samples: median %.3f ms, max %.3f ms "
        "(SDL driver %s; the card still sounds what it holds, one 11.6 ms period)\n",
        median(runs), *std::max_element(runs.begin(), runs.end()),
        std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "default");
}

// rate 0: the clip is loaded and the output open, but halted, for the cost of sitting still.
void cpuPerSecond(const std::string& clip, double rate, const char* what) {
    // A new player for each measurement, so no rate or clip carries over from the one before.
    MediaPlayer player(makeSdlOutput());
    player.setFileName(clip);
    // Rate 0 is this function's own sign for halted and is not passed on; the player gets 1.0
    // instead.
    player.setRate(rate > 0.0 ? rate : 1.0);
    player.play();
    // Halting only after play() is what leaves the output open, so the figure shows an idle player
    // rather than one that never started.
    if (rate == 0.0) {
        player.halt();
    }
    std::this_thread::sleep_for(300ms);  // past the start
    // The CPU clock is read just before the wall clock here and again at the end, so both spans
    // cover nearly the same stretch.
    const double cpuStart = processCpuSec();
    const auto start = Clock::now();
    std::this_thread::sleep_for(4s);
    const double cpu = processCpuSec() - cpuStart;
    // Measured, not taken as 4 s, because a sleep may run over. For example, 0.08 s of CPU in 4.00
    // s of wall time prints 2.00 %.
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    player.halt();
    std::printf("CPU per second of playback, %s, rate %.0f: %.2f %% of one core\n", what, rate,
                100.0 * cpu / wall);
}

// setFileName alone, and setFileName + play() until the first sample is there to take.
struct OpenCost {
    double openMs;
    // Counted from the same start as openMs, so it contains that time; the difference is what
    // play() and the wait add.
    double firstSampleMs;
};

// Works as firstSample does, but sets the same clip in every run and reads the clock once more
// between setFileName and play().
OpenCost openCost(const std::string& clip) {
    auto output = std::make_unique<CaptureOutput>(1000.0);
    CaptureOutput* capture = output.get();
    MediaPlayer player(std::move(output));
    std::vector<double> opens;
    std::vector<double> firsts;
    for (int i = 0; i < 101; ++i) {
        player.halt();
        capture->clearRecording();
        const auto start = Clock::now();
        player.setFileName(clip);
        opens.push_back(ms(Clock::now() - start));
        player.play();
        capture->waitForFrames(1, 2s);
        // Still measured from before setFileName, not from play().
        firsts.push_back(ms(*capture->firstFrameTime() - start));
    }
    // The first run opens the output.
    opens.erase(opens.begin());
    // Dropped from both lists, so the two medians cover the same 100 runs.
    firsts.erase(firsts.begin());
    return {median(opens), median(firsts)};
}

// What opening a song costs in each format (sniff, open, probe and the first decoded stretch),
// against an MP3 of the same tone measured in the same run.
void openCostPerFormat(const std::filesystem::path& d, const std::string& mp3) {
    struct Format {
        const char* label;
        SoundFileKind kind;
    };
    const Format formats[] = {
        {"AAC in M4A", SoundFileKind::AacM4a},
        {"ADTS AAC", SoundFileKind::AdtsAac},
        {"ALAC in M4A", SoundFileKind::AlacM4a},
        {"WMA", SoundFileKind::Wma},
        {"FLAC", SoundFileKind::Flac},
        {"WAV", SoundFileKind::Wav},
        {"Ogg Opus", SoundFileKind::OggOpus},
        {"Ogg Vorbis", SoundFileKind::OggVorbis},
        {"chained Ogg", SoundFileKind::ChainedOgg},
    };
    // Measured once, before the other formats, and used as the divisor for all of them.
    const OpenCost peer = openCost(mp3);
    std::printf("MP3 128 kbit/s: setFileName median %.3f ms; + play() to first sample %.3f ms\n",
                peer.openMs, peer.firstSampleMs);
    for (const Format& f : formats) {
        // The same pitch and length as the MP3 that main passes in, so the ratios compare formats
        // and not contents.
        const ToneShape tone{.hz = 440.0, .seconds = 8.0};
        // Every file is named .mp3 whatever it holds, so the name gives no hint of the format and
        // the contents have to.
        const std::string clip = makeToneSoundFile(d, std::string("open-") + f.label + ".mp3",
                                                   f.kind, tone, "Herbert Grönemeyer", "Männer")
                                     .string();
        const OpenCost cost = openCost(clip);
        // With 0.200 ms for the MP3 and 0.500 ms for this format, the ratio printed is 2.50 x.
        std::printf(
            "%s: setFileName median %.3f ms (%.2f x the MP3); + play() to first sample %.3f ms "
            "(%.2f x)\n",
            f.label, cost.openMs, cost.openMs / peer.openMs, cost.firstSampleMs,
            cost.firstSampleMs / peer.firstSampleMs);
    }
}

// Never calls play(), so the runs hold setting the file and asking for its author and title. The
// list needs at least one clip, as its size is the divisor that picks the next one.
void tagReading(const std::vector<std::string>& clips) {
    MediaPlayer id3(makeSdlOutput());
    std::vector<double> runs;
    for (int i = 0; i < 300; ++i) {
        const auto start = Clock::now();
        id3.setFileName(clips[static_cast<std::size_t>(i) % clips.size()]);
        id3.clipInfo(MediaPlayer::kClipAuthor);
        id3.clipInfo(MediaPlayer::kClipTitle);
        runs.push_back(ms(Clock::now() - start));
    }
    // No run is dropped here, so the maximum covers all 300, the first included.
    std::printf(
        "id3: setFileName + clipInfo(9) + clipInfo(8): median %.3f ms, max %.3f ms "
        "(%zu runs)\n",
        median(runs), *std::max_element(runs.begin(), runs.end()), runs.size());
}

}  // namespace

constexpr const char* kHelp =
    "usage: PlayerBench\n"
    "The player's figures: time to the first sample, halt, CPU per second of playback (on\n"
    "SDL's dummy driver unless SDL_AUDIODRIVER is set) and the tag reader's cost.\n";

int main(int argc, char** argv) {
    if (answeredHelp(argc, argv, kHelp)) {
        return 0;
    }
    QCoreApplication app(argc, argv);
    // Has to come before the first makeSdlOutput, since SDL looks at the variable when it opens
    // its audio. A driver chosen by the user is kept.
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // a card that keeps time without sounding
    }
    // Removes the folder and all clips when main returns; the players live inside the functions
    // called below and are gone by then.
    QTemporaryDir dir;
    const std::filesystem::path d = dir.path().toStdString();
    const TagContent tags{"Herbert Grönemeyer", "Männer", TagKind::Id3v2};
    const std::string a = makeToneMp3(d, "a.mp3", {.hz = 440.0, .seconds = 8.0}, tags).string();
    const std::string b = makeToneMp3(d, "b.mp3", {.hz = 660.0, .seconds = 8.0}, tags).string();
    // Long enough that double speed is still playing when the measurement ends.
    const std::string song = makeToneMp3(d, "song.mp3", {.hz = 440.0, .seconds = 20.0}).string();
    const std::string vbr =
        makeToneMp3(d, "vbr.mp3", {.hz = 523.0, .seconds = 20.0, .vbr = true}).string();
    const std::string big = makeToneMp3(d, "big.mp3", {.hz = 330.0, .seconds = 8.0},
                                        {"Nena", "99 Luftballons", TagKind::Id3v2, 200000})
                                .string();

    firstSample(a, b);
    haltToSilence(a);
    cpuPerSecond(song, 0.0, "halted");
    cpuPerSecond(song, 1.0, "44.1 kHz stereo 128 kbit/s");
    cpuPerSecond(song, 2.0, "44.1 kHz stereo 128 kbit/s");
    cpuPerSecond(vbr, 1.0, "44.1 kHz stereo VBR");
    // Two clips, so each run sets a different file from the last; the call after it sets the same
    // one 300 times and prints its own line.
    tagReading({a, b});
    tagReading({big});
    // Clip a serves as the MP3 to compare with because its tone, 440 Hz for 8 s, is the one
    // openCostPerFormat makes.
    openCostPerFormat(d, a);
    return 0;
}
