#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "index/PseudoFileSystems.h"

class EntryReader;
class OpenFolder;

// Walks a folder and every folder below it, to any depth, and finds each regular file whose name
// ends in ".mp3" in any letter case (hidden ones too). Links to files count; links to folders are
// not followed, so there are no loops, nor are the mount points of pseudo file systems (proc,
// sysfs, ...: the rule of PseudoFileSystems). A folder that the walk may not read is passed by
// quietly; one that cannot be read for another reason is reported and skipped, an entry that
// vanishes is skipped. A name holding a CR cannot stand on one index line: it is reported and
// skipped (for a folder, with everything below it). A lone LF stays inside its line.
//
// The found files are handed over as index lines, each full path followed by CR LF, a folder's
// lines at once (a huge or slow folder's in several blocks), in the order the walk meets them. The
// walk keeps the folders still to visit, never the files found. Several walkers read folders at
// once; the blocks and the problem lines are still handed over one at a time.
class FolderWalk {
public:
    using FoundHandler = std::function<void(std::string_view lines)>;

    // problems receives one line of text per skipped folder or name. walkers: how many folders
    // are read at once, 0 for one per CPU this process may use. pseudo: the folders not to enter.
    FolderWalk(FoundHandler onFound, std::ostream& problems, unsigned walkers = 0,
               PseudoMounts pseudo = PseudoMounts::ofThisSystem());
    ~FolderWalk();

    // Returns when the whole tree has been walked or, soon after, when stop is requested.
    void walk(const std::filesystem::path& folder, std::stop_token stop = {});

    // One per CPU that this process may run on.
    static unsigned walkersForThisProcess();
    static bool isMp3Name(std::string_view name);

private:
    struct Pending;
    struct Queue;
    struct Walker;

    void work(Queue& queue, const std::stop_token& stop);
    void visit(Walker& walker, Pending pending, const std::stop_token& stop);
    void handOverBlock(std::string& lines);
    void report(std::string_view what, std::string_view path, std::string_view name = {},
                std::string_view reason = {});

    FoundHandler m_onFound;
    std::ostream& m_problems;
    unsigned m_walkers;
    PseudoMounts m_pseudo;
    std::mutex m_handOver;  // onFound and m_problems
};
