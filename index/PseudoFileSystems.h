#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <utility>

// Kernel and runtime file systems that hold no files of the player's (proc, sysfs, devtmpfs,
// cgroup and the like, and the memory file systems the system mounts under /dev, /run, /sys and
// /proc): the folder chooser leaves them out of its drive list and the listing does not walk into
// them. type is the file system's type name, mountPoint where it is mounted.
bool isPseudoFileSystem(std::string_view type, std::string_view mountPoint);

// The folders on which such file systems are mounted, known by the folder itself (device and
// inode), so that a walk meets them under whatever path it took.
class PseudoMounts {
public:
    // From this system's mount table (/proc/self/mountinfo); none where there is no such table.
    static PseudoMounts ofThisSystem();
    // From a mount table in the format of /proc/self/mountinfo.
    static PseudoMounts fromMountInfo(std::istream& table);

    // True when folder is the mount point of a pseudo file system.
    bool isMountPoint(const std::filesystem::path& folder) const;
    // A folder of this name may be one of them; any other name is none, without asking the
    // system.
    bool mayBeMountPoint(std::string_view name) const;
    // True when the folder known by device and inode is one of them.
    bool isMountPoint(std::uint64_t device, std::uint64_t inode) const;

private:
    void add(const std::string& mountPoint);

    std::set<std::string, std::less<>> m_names;  // the last parts of the mount points' names
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_folders;
};
