// Round controller figures, with the real window offscreen and the capturing output at real-time
// pace: the time from a click on cmdRechts to the first sample handed to the output (median) at
// 10,000 and 1,000,000 index lines, with the tag option off and on (the first round after the
// index was written, which reads it whole, apart); and the CPU the process uses while a 10 s
// snippet plays.
//
//   QT_QPA_PLATFORM=offscreen build/bench/RoundBench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "bench/BenchHelp.h"
#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"

namespace {

using SteadyTime = std::chrono::steady_clock;

constexpr int kSongs = 12;

// An index of `lines` lines over a dozen real songs, in folders as deep as a music archive's.
void writeIndex(GameFixture& fx, const std::vector<std::string>& songs, long lines) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(lines) * 80);
    for (long line = 0; line < lines; ++line) {
        bytes += songs[static_cast<std::size_t>(line % kSongs)];
        bytes += "\r\n";
    }
    fx.writeIndexBytes(bytes);
}

double seconds(SteadyTime::duration d) {
    return std::chrono::duration<double>(d).count();
}

double medianMs(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2] * 1000.0;
}

struct Latency {
    double firstRoundMs;    // the first of the rounds, click to the first sample
    double firstSampleMs;   // click to the first sample handed to the output
    double snippetStartMs;  // click to the first pass of the snippet wait (Play has returned)
};

// Clicks cmdRechts `rounds` times; each snippet ends as soon as its first sample has arrived.
Latency clickToFirstSample(GameFixture& fx, int rounds) {
    std::vector<double> firstSample;
    std::vector<double> snippetStart;
    fx.clock.step = 0.0;
    fx.pump.realWait = false;
    for (int round = 0; round < rounds; ++round) {
        fx.mp1Output->clearRecording();
        std::optional<SteadyTime::time_point> firstPass;
        fx.pump.onServe = [&] {
            if (!firstPass) {
                firstPass = SteadyTime::now();
            }
            if (fx.mp1Output->firstFrameTime()) {
                fx.clock.now += 1000.0;
            }
        };
        const SteadyTime::time_point clicked = SteadyTime::now();
        fx.clickRechts();
        firstSample.push_back(seconds(*fx.mp1Output->firstFrameTime() - clicked));
        snippetStart.push_back(seconds(*firstPass - clicked));
    }
    fx.pump.onServe = nullptr;
    const double firstRoundMs = firstSample.front() * 1000.0;
    return {firstRoundMs, medianMs(firstSample), medianMs(snippetStart)};
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One round with a snippet of `sek` seconds on the game's own clock and wait passes.
void snippetCpu(GameFixture& fx, int sek) {
    fx.pump.realWait = true;
    fx.clock.step = 0.0;
    const SteadyTime::time_point start = SteadyTime::now();
    fx.clock.onRead = [&](double) { fx.clock.now = seconds(SteadyTime::now() - start); };
    control<QLineEdit>(fx.form, "txtSek")->setText(QString::number(sek));

    const double cpuBefore = processCpuSeconds();
    const double uiBefore = threadCpuSeconds();
    const long passesBefore = fx.pump.passes;
    fx.clickRechts();
    const double wall = seconds(SteadyTime::now() - start);
    const double cpu = processCpuSeconds() - cpuBefore;
    const double ui = threadCpuSeconds() - uiBefore;

    std::printf("snippet wait of %d s: wall %.2f s, %ld passes, %.2f s of audio recorded\n", sek,
                wall, fx.pump.passes - passesBefore,
                static_cast<double>(fx.mp1Output->framesRecorded()) / 44100.0);
    std::printf("  CPU, whole process: %.2f %% of one core (target < 3 %%)\n", 100.0 * cpu / wall);
    std::printf("  CPU, UI thread:     %.2f %% of one core\n", 100.0 * ui / wall);
    fx.clock.onRead = nullptr;
}

}  // namespace

constexpr const char* kHelp =
    "usage: RoundBench\n"
    "The round controller with the real window offscreen: click on \"Weiter >\" to the first\n"
    "sample (median) at 10,000 and 1,000,000 index lines, with tag captions off and on, and\n"
    "the CPU the process uses while a 10 s snippet plays.\n";

int main(int argc, char** argv) {
    if (answeredHelp(argc, argv, kHelp)) {
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);

    GameFixture fx(1.0);
    std::vector<std::string> songs;
    const std::string folder = "Musik/Sammlung/Rock und Pop/Interpreten mit langem Namen";
    std::filesystem::create_directories(fx.folder() / folder);
    for (int k = 0; k < kSongs; ++k) {
        songs.push_back(fx.song(folder + "/Titel Nummer " + std::to_string(k + 1) + ".mp3",
                                {.hz = 300.0 + 50.0 * k, .seconds = 15.0},
                                {"Interpret " + std::to_string(k + 1),
                                 "Titel " + std::to_string(k + 1), TagKind::Id3v2}));
    }

    std::printf("click on cmdRechts to the first sample handed to the output (median)\n");
    double atTenThousandMs[2] = {};
    for (const long lines : {10'000L, 1'000'000L}) {
        writeIndex(fx, songs, lines);
        const int rounds = lines > 100'000 ? 21 : 51;
        for (const bool tags : {false, true}) {
            control<QCheckBox>(fx.form, "chkID3")->setChecked(tags);
            const Latency latency = clickToFirstSample(fx, rounds);
            std::printf(
                "  %8ld lines, tag option %-3s: %7.2f ms (snippet started after %6.2f "
                "ms), median of %d rounds; target < %d ms\n",
                lines, tags ? "on" : "off", latency.firstSampleMs, latency.snippetStartMs, rounds,
                tags ? 25 : 20);
            if (!tags) {
                std::printf("      its first round, which read the new index: %7.2f ms\n",
                            latency.firstRoundMs);
            }
            double& reference = atTenThousandMs[tags ? 1 : 0];
            if (lines == 10'000L) {
                reference = latency.firstSampleMs;
            } else {
                std::printf("      against 10,000 lines: %+.2f ms (target within 5 ms)\n",
                            latency.firstSampleMs - reference);
            }
        }
    }
    control<QCheckBox>(fx.form, "chkID3")->setChecked(false);

    writeIndex(fx, songs, 10'000);
    snippetCpu(fx, 10);
    return 0;
}
