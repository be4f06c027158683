#include "FolderWalk.h"

#include <algorithm>
#include <condition_variable>
#include <ostream>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

template <typename Char>
bool endsWithMp3(std::basic_string_view<Char> name) {
    constexpr std::string_view kSuffix = ".mp3";
    if (name.size() < kSuffix.size()) {
        return false;
    }
    const auto tail = name.substr(name.size() - kSuffix.size());
    return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](Char c, char lower) {
        return (c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c) ==
               static_cast<Char>(lower);
    });
}

template <typename Char>
bool holdsLineEnd(std::basic_string_view<Char> text) {
    return std::any_of(text.begin(), text.end(), [](Char c) { return c == '\r' || c == '\n'; });
}

using NativeView = std::basic_string_view<fs::path::value_type>;

// The last component of an entry's path, without a copy.
NativeView namePart(const fs::path& path) {
    const NativeView whole = path.native();
    const auto slash = whole.find_last_of(fs::path::preferred_separator);
    return slash == NativeView::npos ? whole : whole.substr(slash + 1);
}

// Reading folders costs more time in building each entry's path than in the system, so a few
// threads beat a single one clearly; more than four gain little on a disk.
constexpr unsigned kMostThreads = 4;

}  // namespace

// The folders still to visit, shared by the walking threads. The walk is over when none is
// pending and no thread is still reading one (which could add more).
struct FolderWalk::Queue {
    std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<fs::path> pending;
    unsigned reading = 0;
};

FolderWalk::FolderWalk(FoundHandler onFound, std::ostream& problems, unsigned threads,
                       PseudoMounts pseudo)
    : m_onFound(std::move(onFound)),
      m_problems(problems),
      m_threads(threads != 0 ? threads
                             : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads)),
      m_pseudo(std::move(pseudo)) {}

bool FolderWalk::isMp3Name(std::string_view name) {
    return endsWithMp3(name);
}

void FolderWalk::walk(const fs::path& folder, std::stop_token stop) {
    if (holdsLineEnd(NativeView(folder.native()))) {
        report("skipped folder with a line break in its path", folder);
        return;
    }
    Queue queue;
    queue.pending.push_back(folder);
    {
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < m_threads; ++i) {
            helpers.emplace_back([this, &queue, &stop] { work(queue, stop); });
        }
        work(queue, stop);
    }
}

void FolderWalk::work(Queue& queue, const std::stop_token& stop) {
    std::vector<fs::path> subfolders;
    std::unique_lock lock(queue.mutex);
    for (;;) {
        queue.changed.wait(lock, stop,
                           [&queue] { return !queue.pending.empty() || queue.reading == 0; });
        if (queue.pending.empty() || stop.stop_requested()) {
            queue.changed.notify_all();
            return;
        }
        const fs::path folder = std::move(queue.pending.back());
        queue.pending.pop_back();
        ++queue.reading;
        lock.unlock();

        visit(folder, subfolders, stop);

        lock.lock();
        --queue.reading;
        for (auto& subfolder : subfolders) {
            queue.pending.push_back(std::move(subfolder));
        }
        subfolders.clear();
        queue.changed.notify_all();
    }
}

void FolderWalk::visit(const fs::path& folder, std::vector<fs::path>& subfolders,
                       const std::stop_token& stop) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (const fs::directory_iterator end; error || it != end; it.increment(error)) {
        if (error) {
            // A folder the player may not read holds none of the player's songs.
            if (error != std::errc::permission_denied &&
                error != std::errc::operation_not_permitted) {
                report("cannot read folder", folder, error.message());
            }
            return;
        }
        if (stop.stop_requested()) {
            return;
        }
        const fs::directory_entry& entry = *it;
        const NativeView nameView = namePart(entry.path());

        // The folder listing tells the entry's own type; a link is looked through only when
        // its name makes it a candidate, and a link to a folder is never entered.
        const bool link = entry.is_symlink(error);
        if (error) {
            continue;  // vanished meanwhile
        }
        if (!link && entry.is_directory(error)) {
            if (holdsLineEnd(nameView)) {
                report("skipped folder with a line break in its name", entry.path());
            } else if (!m_pseudo.isMountPoint(entry.path())) {
                subfolders.push_back(entry.path());
            }
            continue;
        }
        if (!endsWithMp3(nameView) || !entry.is_regular_file(error)) {
            continue;
        }
        if (holdsLineEnd(nameView)) {
            report("skipped file with a line break in its name", entry.path());
            continue;
        }
        found(entry.path());
    }
}

void FolderWalk::found(const fs::path& path) {
    const std::string bytes = path.string();
    const std::scoped_lock lock(m_handOver);
    m_onFound(bytes);
}

void FolderWalk::report(std::string_view what, const fs::path& path, std::string_view reason) {
    const std::scoped_lock lock(m_handOver);
    m_problems << "tonlotto-list: " << what << ": " << path.string();
    if (!reason.empty()) {
        m_problems << ": " << reason;
    }
    m_problems << '\n';
}
