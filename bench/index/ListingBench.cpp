// Lists a tree of MP3 and other files (100 per folder, one in ten an MP3) with tonlotto-list and
// with its peers: GNU find, bfs, fdfind and the floor (ListingFloor: a plain single-threaded
// openat + getdents64 walk). Each runs on one CPU, then on all CPUs this process may use; the
// runs alternate between the programs, the cache is warm, and the medians and their ratios are
// printed, with the listing's peak memory. Every program must list the same paths as find.
//
//   ListingBench [FILES [RUNS]]        (200,000 files and 9 runs unless told)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchHelp.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// With the artist's own folder this makes 50 folders, and makeTree counts one artist per 5000
// files, hence 100 files per folder. The folder count that main prints rests on the same numbers.
constexpr int kAlbumsPerArtist = 49;  // 50 folders per artist, 100 files per folder

// Makes an empty file, since the programs are compared on names and types alone. A failure throws,
// which ends the benchmark through main's catch.
void touch(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        throw std::runtime_error("cannot create " + file.string());
    }
    ::close(descriptor);
}

// Spreads the files evenly over all folders; every tenth file is an MP3, every third of those
// spelled ".MP3".
int makeTree(const fs::path& root, int files) {
    // Fewer than 5000 files still get one artist with 50 folders, so 1000 files lie 20 to a
    // folder. 12,000 files give two artists and 120 files per folder.
    const int artists = std::max(files / 5000, 1);
    std::vector<fs::path> folders;
    for (int artist = 0; artist < artists; ++artist) {
        const fs::path artistFolder = root / ("Artist " + std::to_string(artist));
        folders.push_back(artistFolder);
        for (int album = 0; album < kAlbumsPerArtist; ++album) {
            folders.push_back(artistFolder / ("Album " + std::to_string(album)));
        }
    }
    for (const auto& folder : folders) {
        fs::create_directories(folder);
    }
    int mp3s = 0;
    for (int i = 0; i < files; ++i) {
        // Neighbouring numbers go to neighbouring folders: with 2000 folders, files 0 and 2000
        // both land in the first one. The running number keeps every name unique.
        const fs::path& folder = folders[static_cast<std::size_t>(i) % folders.size()];
        std::string name = "Track " + std::to_string(i);
        if (i % 10 == 0) {
            // Files 0 and 30 become ".MP3", 10 and 20 ".mp3", so a program has to ignore case to
            // find them all. The same counter is returned, and main checks find's result against
            // it.
            name += (mp3s++ % 3 == 0) ? ".MP3" : ".mp3";
        } else {
            name += (i % 2 == 0) ? ".jpg" : ".txt";
        }
        touch(folder / name);
    }
    return mp3s;
}

struct Run {
    double seconds;
    long peakKiB;
};

// Runs one command to its end with its standard output sent to a file, and returns the wall time
// from before the start to after the exit, with the child's peak memory. Anything but a normal
// exit with status 0 throws, so a failed run never enters the medians.
Run runTo(const std::vector<std::string>& command, const fs::path& output, const fs::path& cwd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The working directory matters for tonlotto-list, whose list main reads from this folder and
    // not from the redirected output.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (const auto& part : command) {
        // The pointers lead into the strings of command, which must stay unchanged until the child
        // has started. The array needs the null pointer at its end.
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first part of each command has to be a path to the
    // program.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + command[0]);
    }
    int status = 0;
    rusage usage{};
    // Unlike waitpid, wait4 also hands over the resource usage of just this child; Linux gives
    // ru_maxrss in KiB.
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(command[0] + " failed");
    }
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

// Takes a copy, so sorting leaves the caller's times in run order. For an even number of values it
// returns the upper of the middle two: the third of four. The list must not be empty, which main
// ensures by refusing fewer than one run.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Returns a set because the programs may list in different orders; a path listed twice counts
// once. Only text closed by a line feed is entered. With crlf each line must end in CR LF, and the
// CR is removed so that the paths compare equal to find's.
std::set<std::string> linesOf(const fs::path& file, bool crlf) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::set<std::string> lines;
    std::string line;
    // An int holds EOF apart from the byte 0xFF, which may occur in a file name.
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (crlf) {
            if (line.empty() || line.back() != '\r') {
                throw std::runtime_error("line without CR LF: " + line);
            }
            line.pop_back();
        }
        lines.insert(line);
        line.clear();
    }
    std::fclose(in);
    return lines;
}

struct Program {
    Program(std::string name, std::vector<std::string> command, fs::path output, bool crlf = false)
        : name(std::move(name)),
          command(std::move(command)),
          output(std::move(output)),
          crlf(crlf) {}

    std::string name;
    std::vector<std::string> command;
    // For all but tonlotto-list this must match the name plus ".out" in the working directory,
    // where measure sends the standard output.
    fs::path output;  // where its list ends up
    bool crlf;
    std::vector<double> seconds;
    long peakKiB = 0;
};

// Runs every program once per round, in an order that turns each round, and keeps their times.
void measure(std::vector<Program>& programs, int runs, const fs::path& cwd) {
    // Forgets the previous phase, so that its times do not mix into the new medians.
    for (Program& program : programs) {
        program.seconds.clear();
        program.peakKiB = 0;
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            // With five programs, round 0 starts with the first and round 1 with the second, the
            // first then coming last. No program keeps the same place or always profits from the
            // one before it.
            Program& program = programs[(i + static_cast<std::size_t>(run)) % programs.size()];
            const Run result = runTo(program.command, cwd / (program.name + ".out"), cwd);
            program.seconds.push_back(result.seconds);
            program.peakKiB = std::max(program.peakKiB, result.peakKiB);
        }
    }
}

// Sets the CPUs of this process; the children started afterwards inherit them, which is how a
// phase limits the programs.
void setCpus(const cpu_set_t& cpus) {
    if (sched_setaffinity(0, sizeof(cpus), &cpus) != 0) {
        throw std::runtime_error("cannot set the CPUs");
    }
}

void printPhase(const char* title, std::vector<Program>& programs) {
    std::map<std::string, double> medians;
    for (const Program& program : programs) {
        medians[program.name] = median(program.seconds);
    }
    // Throws if no program has this name. A ratio below 1 means that the listing is faster: 30 ms
    // against 100 ms prints 0.30, and its own row shows 1.00.
    const double listing = medians.at("tonlotto-list");
    std::printf("\n%s\n", title);
    for (const Program& program : programs) {
        std::printf("  %-14s median %8.1f ms   listing / it %5.2f\n", program.name.c_str(),
                    medians[program.name] * 1000, listing / medians[program.name]);
    }
}

}  // namespace

constexpr const char* kHelp =
    "usage: ListingBench [FILES [RUNS]]\n"
    "Lists a made-up tree of FILES files (default 200000; one in ten an MP3) with\n"
    "tonlotto-list and with GNU find, bfs, fdfind and ListingFloor, on one CPU and then on\n"
    "all, RUNS times each (default 9), alternating; prints the medians, their ratios and the\n"
    "listing's peak memory. Needs bfs and fd-find.\n";

int main(int argc, char** argv) {
    if (answeredHelp(argc, argv, kHelp)) {
        return 0;
    }
    const int files = argc > 1 ? std::atoi(argv[1]) : 200'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    // atoi turns text that is no number into 0, so that ends here too.
    if (files <= 0 || runs <= 0) {
        std::fputs("usage: ListingBench [FILES [RUNS]]\n", stderr);
        return 2;
    }
    // The process id keeps two benchmarks running at once out of each other's trees.
    const fs::path work =
        fs::temp_directory_path() / ("tonlotto-listing-bench-" + std::to_string(getpid()));
    const fs::path tree = work / "tree";
    const fs::path out = work / "out";
    fs::create_directories(out);
    try {
        const int folders = std::max(files / 5000, 1) * (kAlbumsPerArtist + 1);
        std::printf("making %d files in %d folders...\n", files, folders);
        const int mp3s = makeTree(tree, files);

        const std::string bin = TONLOTTO_BIN_DIR;
        // Finds ListingFloor beside this program, whatever folder it was called from.
        const std::string bench = fs::canonical("/proc/self/exe").parent_path().string();
        // tonlotto-list has to stay first, since its peak memory is read from programs[0].
        std::vector<Program> programs = {
            {"tonlotto-list",
             {bin + "/tonlotto-list", tree.string() + "/"},
             out / "TonLotto.idx",
             true},
            {"floor", {bench + "/ListingFloor", tree.string()}, out / "floor.out"},
            {"find",
             {"/usr/bin/find", tree.string(), "-type", "f", "-iname", "*.mp3"},
             out / "find.out"},
            {"bfs",
             {"/usr/bin/bfs", tree.string(), "-type", "f", "-iname", "*.mp3"},
             out / "bfs.out"},
            {"fdfind",
             {"/usr/bin/fdfind", "--unrestricted", "--type", "f", "--extension", "mp3", ".",
              tree.string()},
             out / "fdfind.out"},
        };

        // Warm the cache, then check that all give the same files as find. The peak memory that
        // the system reports for a child counts the memory of this program up to the child's start,
        // so it is taken from this first run, before this program holds the lists.
        measure(programs, 1, out);
        // Copied now because the later calls of measure reset the peak.
        const long listingPeakKiB = programs[0].peakKiB;
        const auto found = linesOf(out / "find.out", false);
        // Checks find against the number of files made first, since it is the yardstick for the
        // others.
        if (found.size() != static_cast<std::size_t>(mp3s)) {
            std::printf("MISMATCH: find found %zu, %d made\n", found.size(), mp3s);
            return 1;
        }
        for (const Program& program : programs) {
            const auto listed = linesOf(program.output, program.crlf);
            if (listed != found) {
                std::printf("MISMATCH: %s lists %zu paths, not the %zu of find\n",
                            program.name.c_str(), listed.size(), found.size());
                return 1;
            }
        }
        std::printf("MP3 files, the same for every program: %d; %d runs each, alternating\n", mp3s,
                    runs);

        cpu_set_t all;
        CPU_ZERO(&all);
        if (sched_getaffinity(0, sizeof(all), &all) != 0) {
            throw std::runtime_error("cannot read the CPUs");
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        // Picks the lowest CPU that this process may use, which need not be CPU 0: if it may use 4
        // to 7, it takes 4.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        setCpus(one);
        measure(programs, runs, out);
        printPhase("one CPU (goal: listing / floor at most 1.2, listing / find at most 0.75)",
                   programs);
        // Gives back the set saved before the first phase; otherwise the children would still
        // inherit the single CPU.
        setCpus(all);
        measure(programs, runs, out);
        char title[160];
        std::snprintf(title, sizeof title,
                      "all %d CPUs (goal: listing / find at most 0.3, ahead of bfs and fdfind)",
                      CPU_COUNT(&all));
        printPhase(title, programs);
        std::printf("\ntonlotto-list peak memory: at most %ld KiB\n", listingPeakKiB);
    } catch (const std::exception& failure) {
        std::printf("benchmark failed: %s\n", failure.what());
        fs::remove_all(work);
        return 1;
    }
    fs::remove_all(work);
    return 0;
}
