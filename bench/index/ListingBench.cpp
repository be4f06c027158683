// Lists a tree of 200,000 files in 2,000 folders (one in ten an MP3) with tonlotto-list and with
// `find DIR -type f -iname '*.mp3'`, alternating, warm cache, and prints the median wall times,
// their ratio and the listing's peak memory.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kArtists = 40;
constexpr int kAlbumsPerArtist = 49;  // 40 + 40 * 49 = 2,000 folders
constexpr int kFiles = 200'000;
constexpr int kRuns = 9;

void touch(const fs::path& file) {
    std::ofstream{file};
}

// Spreads the files evenly over all folders; every tenth file is an MP3, every third of those
// spelled ".MP3".
int makeTree(const fs::path& root) {
    std::vector<fs::path> folders;
    for (int artist = 0; artist < kArtists; ++artist) {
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
    for (int i = 0; i < kFiles; ++i) {
        const fs::path& folder = folders[static_cast<std::size_t>(i) % folders.size()];
        std::string name = "Track " + std::to_string(i);
        if (i % 10 == 0) {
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

Run runTo(const std::vector<std::string>& command, const fs::path& output, const fs::path& cwd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (const auto& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + command[0]);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(command[0] + " failed");
    }
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::multiset<std::string> linesOf(const fs::path& file, bool crlf) {
    std::ifstream in(file, std::ios::binary);
    std::multiset<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (crlf) {
            if (line.empty() || line.back() != '\r') {
                throw std::runtime_error("line without CR LF: " + line);
            }
            line.pop_back();
        }
        lines.insert(line);
    }
    return lines;
}

}  // namespace

int main() {
    const fs::path work =
        fs::temp_directory_path() / ("tonlotto-listing-bench-" + std::to_string(getpid()));
    const fs::path tree = work / "tree";
    const fs::path out = work / "out";
    fs::create_directories(out);
    try {
        std::printf("making %d files in %d folders...\n", kFiles,
                    kArtists * (kAlbumsPerArtist + 1));
        const int mp3s = makeTree(tree);

        const std::string lister = std::string(TONLOTTO_BIN_DIR) + "/tonlotto-list";
        const std::vector<std::string> listing{lister, tree.string() + "/"};
        const std::vector<std::string> find{"/usr/bin/find", tree.string(), "-type", "f",
                                            "-iname",        "*.mp3"};
        const fs::path findOut = out / "find.txt";
        const fs::path listingOut = out / "listing-stdout.txt";

        // Warm the cache, then check that both give the same files.
        runTo(find, findOut, out);
        runTo(listing, listingOut, out);
        auto listed = linesOf(out / "TonLotto.idx", true);
        auto found = linesOf(findOut, false);
        if (listed.size() != static_cast<std::size_t>(mp3s) || found.size() != listed.size()) {
            std::printf("MISMATCH: %zu listed, %zu found by find, %d made\n", listed.size(),
                        found.size(), mp3s);
            return 1;
        }
        for (const auto& path : found) {
            if (!listed.contains(path)) {
                std::printf("MISMATCH: %s not listed\n", path.c_str());
                return 1;
            }
        }

        std::vector<double> listingTimes;
        std::vector<double> findTimes;
        long peakKiB = 0;
        for (int run = 0; run < kRuns; ++run) {
            const Run listed = runTo(listing, listingOut, out);
            listingTimes.push_back(listed.seconds);
            peakKiB = std::max(peakKiB, listed.peakKiB);
            findTimes.push_back(runTo(find, findOut, out).seconds);
        }
        const double listingMedian = median(listingTimes);
        const double findMedian = median(findTimes);
        std::printf("MP3 files listed: %d\n", mp3s);
        std::printf("tonlotto-list median: %.1f ms (%d runs)\n", listingMedian * 1000, kRuns);
        std::printf("find median:          %.1f ms (%d runs)\n", findMedian * 1000, kRuns);
        std::printf("ratio listing/find:   %.2f (target at most 1.0)\n",
                    listingMedian / findMedian);
        std::printf("tonlotto-list peak memory: %ld KiB\n", peakKiB);
    } catch (const std::exception& failure) {
        std::printf("benchmark failed: %s\n", failure.what());
        fs::remove_all(work);
        return 1;
    }
    fs::remove_all(work);
    return 0;
}
