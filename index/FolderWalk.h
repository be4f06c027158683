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

// Walks a folder and every folder below it, to any depth, and hands over the full path of each
// regular file whose name ends in ".mp3" in any letter case (hidden ones too), in the order the
// walk meets them. Links to files count; links to folders are not followed, so there are no
// loops, nor are the mount points of pseudo file systems (proc, sysfs, ...: the rule of
// PseudoFileSystems). A folder that the walk may not read is passed by quietly; one that cannot be
// read for another reason is reported and skipped, an entry that vanishes is skipped. A name
// holding CR or LF cannot stand on one index line: it is reported and skipped (for a folder,
// with everything below it).
//
// The walk keeps the folders still to visit, never the files found. Several threads read
// folders at once; onFound and the problem lines are still handed over one at a time.
class FolderWalk {
public:
    using FoundHandler = std::function<void(const std::string& path)>;

    // problems receives one line of text per skipped folder or name. threads: how many folders
    // are read at once, 0 for a choice by the machine's cores. pseudo: the folders not to enter.
    FolderWalk(FoundHandler onFound, std::ostream& problems, unsigned threads = 0,
               PseudoMounts pseudo = PseudoMounts::ofThisSystem());

    // Returns when the whole tree has been walked or, soon after, when stop is requested.
    void walk(const std::filesystem::path& folder, std::stop_token stop = {});

    static bool isMp3Name(std::string_view name);

private:
    struct Queue;

    void work(Queue& queue, const std::stop_token& stop);
    void visit(const std::filesystem::path& folder, std::vector<std::filesystem::path>& subfolders,
               const std::stop_token& stop);
    void found(const std::filesystem::path& path);
    void report(std::string_view what, const std::filesystem::path& path,
                std::string_view reason = {});

    FoundHandler m_onFound;
    std::ostream& m_problems;
    unsigned m_threads;
    PseudoMounts m_pseudo;
    std::mutex m_handOver;  // onFound and m_problems
};
