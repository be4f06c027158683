/*
 * Reads thread names and context switch counts from Linux's /proc/self/task, afresh on each call.
 */
#include "ProcessThreads.h"

#include <filesystem>
#include <fstream>
#include <numeric>

namespace {

long switchesOf(const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
        for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            // Matching at the line start keeps the nonvoluntary line from also counting as
            // voluntary. Counts of 12 and 3 give 15; a thread that has ended gives 0.
            if (line.rfind(key, 0) == 0) {
                total += std::stol(line.substr(std::string(key).size()));
            }
        }
    }
    return total;
}

}  // namespace

// Linux keeps only 15 characters of a thread name, so a longer prefix matches nothing. The list is
// also empty when the folder cannot be opened.
std::vector<ThreadRecord> threadsNamed(const std::string& prefix) {
    std::vector<ThreadRecord> found;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind(prefix, 0) != 0) {
            continue;  // gone meanwhile, or another thread
        }
        found.push_back({std::stoi(task.path().filename().string()), name, switchesOf(task)});
    }
    return found;
}

long switchesOfThreadsNamed(const std::string& prefix) {
    const std::vector<ThreadRecord> threads = threadsNamed(prefix);
    return std::accumulate(threads.begin(), threads.end(), 0L,
                           [](long sum, const ThreadRecord& t) { return sum + t.switches; });
}
