// One round's work on the index (one ZaehleTitel, three ZieheTitel) against `wc -l` on the same
// file, for indexes of 10,000, 100,000 and 1,000,000 lines of about 80 bytes. Prints the medians
// and their ratio; both run from the page cache, interleaved, in the same run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "index/SongIndex.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 21;

void writeIndex(const fs::path& file, int lines) {
    static const char* const kArtists[] = {"Die Ärzte", "Herbert Grönemeyer", "Nena",
                                           "Kraftwerk", "Element of Crime",   "Tocotronic"};
    std::mt19937 chance(7);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(lines) * 84);
    for (int line = 0; line < lines; ++line) {
        const char* artist = kArtists[chance() % std::size(kArtists)];
        char path[160];
        std::snprintf(path, sizeof path,
                      "/home/spieler/Musik/%s/Album %03u/%02u - Titel %07d.mp3\r\n", artist,
                      static_cast<unsigned>(chance() % 1000),
                      static_cast<unsigned>(chance() % 30 + 1), line);
        bytes += path;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double secondsOf(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double roundSeconds(const SongIndex& index, std::mt19937_64& chance) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto random = [&] { return unit(chance); };
    const auto start = Clock::now();
    const auto n = index.ZaehleTitel();
    if (!n) {
        throw std::runtime_error("the benchmark index is empty");
    }
    PreviousNumber previous;
    std::size_t bytes = 0;
    for (int candidate = 0; candidate < 3; ++candidate) {
        bytes += index.ZieheTitel(*n, previous, random).size();
    }
    const double seconds = secondsOf(start);
    if (bytes == 0) {
        throw std::runtime_error("drew nothing");
    }
    return seconds;
}

double wcSeconds(const fs::path& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "wc", option = "-l", name = file.string();
    char* argv[] = {program.data(), option.data(), name.data(), nullptr};
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, "wc", &actions, nullptr, argv, environ) != 0) {
        throw std::runtime_error("cannot start wc");
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = secondsOf(start);
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const fs::path folder =
        fs::temp_directory_path() / ("tonlotto-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const SongIndex index(folder);
    std::mt19937_64 chance(2024);

    std::printf("%10s %12s %14s %14s %8s\n", "lines", "MiB", "round (ms)", "wc -l (ms)", "ratio");
    for (const int lines : {10'000, 100'000, 1'000'000}) {
        const fs::path file = folder / SongIndex::kFileName;
        writeIndex(file, lines);
        roundSeconds(index, chance);  // into the page cache
        wcSeconds(file);
        std::vector<double> rounds, counts;
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            rounds.push_back(roundSeconds(index, chance));
            counts.push_back(wcSeconds(file));
        }
        const double round = median(rounds), count = median(counts);
        std::printf("%10d %12.1f %14.3f %14.3f %8.2f\n", lines,
                    static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0), round * 1e3,
                    count * 1e3, round / count);
    }
    fs::remove_all(folder);
    return 0;
}
