// One round's work on the index (one ZaehleTitel, three ZieheTitel) against `wc -l` on the same
// file, for indexes of 10,000, 100,000 and 1,000,000 lines of about 80 bytes: the first round of
// a fresh index object, which reads the whole file, and the rounds after it. Prints the medians
// and their ratios; both run from the page cache, interleaved, in the same run. Then the heap that
// the index object keeps for 1,000,000 lines, and rounds while a listing appends to that index:
// what they cost more than a round on the unchanged index, against reading the appended bytes.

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
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchHelp.h"
#include "index/SongIndex.h"

// POSIX leaves declaring this to the program. wcSeconds passes it on, so that wc starts with this
// process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Odd, so that the median is one measured value: after sorting 21 values, the one at position 10.
constexpr int kRepetitions = 21;

// Makes lines numbered from first onward. The seed depends on first, so a repeated call gives the
// same bytes, while successive batches draw different artists and albums.
std::string indexLines(int first, int lines) {
    static const char* const kArtists[] = {"Die Ärzte", "Herbert Grönemeyer", "Nena",
                                           "Kraftwerk", "Element of Crime",   "Tocotronic"};
    std::mt19937 chance(static_cast<unsigned>(7 + first));
    std::string bytes;
    // A line is 55 bytes plus the artist, whose name takes 4 to 19 bytes in UTF-8, so 59 to 74 in
    // all. At 84 bytes a line the string never has to grow, and path has room to spare.
    bytes.reserve(static_cast<std::size_t>(lines) * 84);
    for (int line = first; line < first + lines; ++line) {
        const char* artist = kArtists[chance() % std::size(kArtists)];
        char path[160];
        std::snprintf(path, sizeof path,
                      "/home/spieler/Musik/%s/Album %03u/%02u - Titel %07d.mp3\r\n", artist,
                      static_cast<unsigned>(chance() % 1000),
                      static_cast<unsigned>(chance() % 30 + 1), line);
        bytes += path;
    }
    return bytes;
}

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the bytes are out of its buffer before a round or wc reads them.
void writeIndex(const fs::path& file, int lines) {
    const std::string bytes = indexLines(0, lines);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Leaves the existing bytes alone, so an index object that has read the file finds it longer, not
// rewritten. The stream closes before the round that follows.
void appendToIndex(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::app)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// mallinfo2 counts in size_t, where the older mallinfo has int fields that wrap on large heaps.
std::size_t heapBytesInUse() {
    return mallinfo2().uordblks;
}

double secondsOf(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The peer of a round while the listing appends: one read of the appended bytes, as any reader
// of the new lines needs.
double readSeconds(const fs::path& file, std::int64_t from, std::size_t bytes) {
    // Allocated and zeroed before the clock starts, so the figure holds only open, read and close.
    std::string buffer(bytes, '\0');
    const auto start = Clock::now();
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    // Reads at an absolute offset, the file's size before the append, so the older lines are not
    // touched.
    const ssize_t got = ::pread(descriptor, buffer.data(), bytes, from);
    ::close(descriptor);
    const double seconds = secondsOf(start);
    // A failed open ends here too: pread on descriptor -1 returns -1, which never equals the
    // wanted count.
    if (got != static_cast<ssize_t>(bytes)) {
        throw std::runtime_error("short read of the appended bytes");
    }
    return seconds;
}

// Times one count and three draws. The generator comes by reference and keeps its state, so
// successive rounds go on through its sequence instead of repeating the same draws.
double roundSeconds(const SongIndex& index, std::mt19937_64& chance) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto random = [&] { return unit(chance); };
    const auto start = Clock::now();
    const auto n = index.ZaehleTitel();
    if (!n) {
        throw std::runtime_error("the benchmark index is empty");
    }
    // New for each round but shared by its three draws, so each draw gets what the one before left
    // in it.
    PreviousNumber previous;
    std::size_t bytes = 0;
    for (int candidate = 0; candidate < 3; ++candidate) {
        // Adding up the sizes gives the drawn lines a use and lets the check below notice a round
        // that returned only empty ones.
        bytes += index.ZieheTitel(*n, previous, random).size();
    }
    const double seconds = secondsOf(start);
    if (bytes == 0) {
        throw std::runtime_error("drew nothing");
    }
    return seconds;
}

// The figure covers starting the process as well as counting, which weighs most on the smallest
// file.
double wcSeconds(const fs::path& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's standard output is redirected; the table this program prints is unaffected.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // argv needs writable char pointers, so the words live in strings that outlast the spawn.
    std::string program = "wc", option = "-l", name = file.string();
    char* argv[] = {program.data(), option.data(), name.data(), nullptr};
    const auto start = Clock::now();
    pid_t child = 0;
    // Returns the error number itself instead of setting errno, so anything but 0 is a failure.
    if (posix_spawnp(&child, "wc", &actions, nullptr, argv, environ) != 0) {
        throw std::runtime_error("cannot start wc");
    }
    int status = 0;
    // Blocks until wc has finished, which ends the measured span, and reaps the child so that no
    // zombies pile up over the repetitions.
    waitpid(child, &status, 0);
    const double seconds = secondsOf(start);
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

// Takes a copy, so the caller's order survives the sort. The list must not be empty; with an even
// count this is the upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

constexpr const char* kHelp =
    "usage: SongIndexBench\n"
    "One round's work on the index (counting it and drawing three lines) against wc -l on the\n"
    "same file, for 10,000, 100,000 and 1,000,000 lines, the first round and the later ones;\n"
    "the heap the index keeps for 1,000,000 lines; and rounds while a listing appends to the\n"
    "index.\n";

int main(int argc, char** argv) {
    if (answeredHelp(argc, argv, kHelp)) {
        return 0;
    }
    // The process id keeps two runs at the same time out of each other's files.
    const fs::path folder =
        fs::temp_directory_path() / ("tonlotto-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / SongIndex::kFileName;
    // A fixed seed, so every run of the program starts from the same sequence of random numbers.
    std::mt19937_64 chance(2024);

    std::printf("%10s %8s %12s %12s %12s %8s %8s\n", "lines", "MiB", "first (ms)", "later (ms)",
                "wc -l (ms)", "first/wc", "later/wc");
    // The largest size has to come last: the heap and append measurements below go on with the
    // file it leaves behind.
    for (const int lines : {10'000, 100'000, 1'000'000}) {
        writeIndex(file, lines);
        const SongIndex index(folder);
        roundSeconds(index, chance);  // into the page cache
        wcSeconds(file);
        std::vector<double> firsts, laters, counts;
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            // The temporary object is constructed before roundSeconds starts its clock, so the
            // figure is the first round alone, without the constructor.
            firsts.push_back(roundSeconds(SongIndex(folder), chance));
            // This object had its first round during the warm-up, so it stands for the later
            // rounds.
            laters.push_back(roundSeconds(index, chance));
            counts.push_back(wcSeconds(file));
        }
        const double first = median(firsts), later = median(laters), count = median(counts);
        std::printf("%10d %8.1f %12.3f %12.3f %12.3f %8.2f %8.3f\n", lines,
                    static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0), first * 1e3,
                    later * 1e3, count * 1e3, first / count, later / count);
    }

    // The file now holds 1,000,000 lines.
    {
        // Taken before the object exists; the block then destroys the object, so it does not live
        // on into the append rounds.
        const std::size_t before = heapBytesInUse();
        const SongIndex index(folder);
        roundSeconds(index, chance);
        std::printf("heap kept by an index object after a round at 1,000,000 lines: %.2f MiB\n",
                    static_cast<double>(heapBytesInUse() - before) / (1024.0 * 1024.0));
    }

    // A listing still appending: a batch of lines, then a round, again and again.
    const SongIndex index(folder);
    // The first round, which reads the whole file, is kept out of the unchanged median.
    roundSeconds(index, chance);
    std::vector<double> unchangedRounds;
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
        unchangedRounds.push_back(roundSeconds(index, chance));
    }
    const double unchanged = median(unchangedRounds);
    std::printf("a round on the unchanged index: %.3f ms\n", unchanged * 1e3);
    // The next line number to write. The 21 batches of 100 take it to 1,002,100, where the batches
    // of 1,000 go on.
    int written = 1'000'000;
    for (const int batch : {100, 1'000, 10'000}) {
        std::vector<double> rounds, reads;
        std::size_t addedBytes = 0;
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            const std::string added = indexLines(written, batch);
            // The size before the append is the offset at which the new batch starts; readSeconds
            // reads from there.
            const auto end = static_cast<std::int64_t>(fs::file_size(file));
            appendToIndex(file, added);
            written += batch;
            addedBytes = added.size();
            // Must follow the append directly, with no other round between, so that this round is
            // the one that meets the new lines.
            rounds.push_back(roundSeconds(index, chance));
            reads.push_back(readSeconds(file, end, added.size()));
        }
        const double round = median(rounds), read = median(reads);
        // With a round of 0.30 ms, 0.10 ms unchanged and 0.05 ms for reading, this prints 0.200 ms
        // more and a ratio of 4.00.
        std::printf(
            "appending %6d lines (%7.1f KiB) before each round: round %.3f ms, %.3f ms "
            "more than unchanged; reading them %.3f ms; more/reading %.2f\n",
            batch, static_cast<double>(addedBytes) / 1024.0, round * 1e3, (round - unchanged) * 1e3,
            read * 1e3, (round - unchanged) / read);
    }
    fs::remove_all(folder);
    return 0;
}
