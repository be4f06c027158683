#include "FolderWalk.h"

#include <algorithm>
#include <condition_variable>
#include <ostream>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "index/FolderReading.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A huge folder's lines go on in blocks: after this many entries, so that a line found in a slow
// folder still reaches the index soon, or at this size, so that a walker holds no more.
constexpr unsigned kHandOverEntries = 1024;
constexpr std::size_t kHandOverBytes = 256 * 1024;
// Folders down to this depth stay open while their subfolders wait, which are opened relative to
// them; deeper ones are opened by their full path, so a deep tree does not run out of
// descriptors.
constexpr unsigned kDeepestHeld = 32;

bool isUnreadable(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted;
}

// A folder that went, or became a file or a link, between its listing and its opening.
bool isGone(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::too_many_symbolic_link_levels;
}

}  // namespace

// A folder still to visit: opened relative to its parent, which stays open until then, or deep
// in the tree by its path.
struct FolderWalk::Pending {
    std::shared_ptr<const OpenFolder> parent;  // none for the walk's first folder and deep ones
    std::string path;
    std::size_t nameAt = 0;
    unsigned depth = 0;

    std::string_view name() const { return std::string_view(path).substr(nameAt); }
};

// The folders still to visit, shared by the walkers. The walk is over when none is pending and no
// walker is still reading one (which could add more).
struct FolderWalk::Queue {
    std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<Pending> pending;
    unsigned reading = 0;
};

// What each walker keeps from folder to folder.
struct FolderWalk::Walker {
    EntryReader entries;
    std::string lines;
    std::string prefix;
    std::vector<Pending> subfolders;
};

FolderWalk::FolderWalk(FoundHandler onFound, std::ostream& problems, unsigned walkers,
                       PseudoMounts pseudo)
    : m_onFound(std::move(onFound)),
      m_problems(problems),
      m_walkers(walkers != 0 ? walkers : walkersForThisProcess()),
      m_pseudo(std::move(pseudo)) {}

FolderWalk::~FolderWalk() = default;

unsigned FolderWalk::walkersForThisProcess() {
#ifdef __linux__
    // The CPUs this process may use, not the machine's (taskset, containers, cgroups' cpusets).
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

bool FolderWalk::isMp3Name(std::string_view name) {
    constexpr std::string_view kSuffix = ".mp3";
    if (name.size() < kSuffix.size()) {
        return false;
    }
    const auto tail = name.substr(name.size() - kSuffix.size());
    return std::equal(tail.begin(), tail.end(), kSuffix.begin(), [](char c, char lower) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
    });
}

void FolderWalk::walk(const std::filesystem::path& folder, std::stop_token stop) {
    const std::string& path = folder.native();
    if (path.find('\r') != std::string::npos) {
        report("skipped folder with a carriage return in its path", path);
        return;
    }
    Queue queue;
    queue.pending.push_back({nullptr, path, 0, 0});
    {
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < m_walkers; ++i) {
            helpers.emplace_back([this, &queue, &stop] { work(queue, stop); });
        }
        work(queue, stop);
    }
}

void FolderWalk::work(Queue& queue, const std::stop_token& stop) {
    Walker walker;
    std::unique_lock lock(queue.mutex);
    for (;;) {
        queue.changed.wait(lock, stop,
                           [&queue] { return !queue.pending.empty() || queue.reading == 0; });
        if (queue.pending.empty() || stop.stop_requested()) {
            queue.changed.notify_all();
            return;
        }
        Pending folder = std::move(queue.pending.back());
        queue.pending.pop_back();
        ++queue.reading;
        lock.unlock();

        visit(walker, std::move(folder), stop);

        lock.lock();
        --queue.reading;
        for (auto& subfolder : walker.subfolders) {
            queue.pending.push_back(std::move(subfolder));
        }
        walker.subfolders.clear();
        queue.changed.notify_all();
    }
}

void FolderWalk::visit(Walker& walker, Pending pending, const std::stop_token& stop) {
    std::error_code error;
    const std::shared_ptr<const OpenFolder> folder =
        pending.parent      ? pending.parent->sub(pending.name(), pending.path, error)
        : pending.depth > 0 ? OpenFolder::deep(pending.path, error)
                            : OpenFolder::start(pending.path, error);
    // A folder the player may not read holds none of the player's songs.
    if (!folder) {
        if (!isUnreadable(error) && !(pending.depth > 0 && isGone(error))) {
            report("cannot read folder", pending.path, {}, error.message());
        }
        return;
    }
    std::string& prefix = walker.prefix;
    prefix = pending.path;
    if (!prefix.ends_with('/')) {
        prefix += '/';
    }

    walker.entries.begin(*folder);
    FolderEntry entry;
    for (unsigned read = 1; walker.entries.next(entry, error); ++read) {
        if (stop.stop_requested()) {
            break;
        }
        if (read % kHandOverEntries == 0) {
            handOverBlock(walker.lines);
        }
        const std::string_view name = entry.name;
        // The listing tells the entry's own kind; the system is asked only where it does not,
        // and a link is looked through only when its name makes it a candidate.
        EntryKind kind =
            entry.kind == EntryKind::unknown ? folder->kindOf(name, false) : entry.kind;
        if (kind == EntryKind::folder) {
            if (name.find('\r') != std::string_view::npos) {
                report("skipped folder with a carriage return in its name", prefix, name);
                continue;
            }
            FolderId id;
            if (m_pseudo.mayBeMountPoint(name) && folder->idOf(name, id) &&
                m_pseudo.isMountPoint(id.device, id.inode)) {
                continue;
            }
            std::string path = prefix;
            path += name;
            const unsigned depth = pending.depth + 1;
            walker.subfolders.push_back(
                {depth <= kDeepestHeld ? folder : nullptr, std::move(path), prefix.size(), depth});
            continue;
        }
        if (!isMp3Name(name)) {
            continue;
        }
        if (kind == EntryKind::link) {
            kind = folder->kindOf(name, true);
        }
        if (kind != EntryKind::file) {
            continue;
        }
        if (name.find('\r') != std::string_view::npos) {
            report("skipped file with a carriage return in its name", prefix, name);
            continue;
        }
        walker.lines += prefix;
        walker.lines += name;
        walker.lines += kLineEnd;
        if (walker.lines.size() >= kHandOverBytes) {
            handOverBlock(walker.lines);
        }
    }
    if (error && !isUnreadable(error)) {
        report("cannot read folder", pending.path, {}, error.message());
    }
    handOverBlock(walker.lines);
}

void FolderWalk::handOverBlock(std::string& lines) {
    // With one walker an empty block too: a caller without a thread of its own keeps time by it.
    if (lines.empty() && m_walkers > 1) {
        return;
    }
    {
        const std::scoped_lock lock(m_handOver);
        m_onFound(lines);
    }
    lines.clear();
}

void FolderWalk::report(std::string_view what, std::string_view path, std::string_view name,
                        std::string_view reason) {
    const std::scoped_lock lock(m_handOver);
    m_problems << "tonlotto-list: " << what << ": " << path << name;
    if (!reason.empty()) {
        m_problems << ": " << reason;
    }
    m_problems << '\n';
}
