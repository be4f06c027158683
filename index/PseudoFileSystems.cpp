/*
 * Finds the mount points of system file systems and recognises them again during a walk.
 * fromMountInfo reads the type and path of each mount, isPseudoFileSystem judges them, and add
 * stores the last part of the path and the folder's device and inode. A lookup by path tries the
 * stored names first and asks the system only when the name fits.
 */
#include "index/PseudoFileSystems.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <istream>
#include <sstream>

#include <sys/stat.h>

namespace {

// The size must match the list: a spare place would hold an empty name, and an empty type would
// then match.
constexpr std::array<std::string_view, 22> kPseudoTypes = {
    "autofs",    "binfmt_misc", "bpf",      "cgroup",   "cgroup2",    "configfs",
    "debugfs",   "devpts",      "devtmpfs", "efivarfs", "fusectl",    "hugetlbfs",
    "mqueue",    "nsfs",        "proc",     "pstore",   "rpc_pipefs", "securityfs",
    "selinuxfs", "sysfs",       "tracefs",  "rootfs",
};

bool isUnder(std::string_view path, std::string_view folder) {
    // The slash keeps whole names apart: "/dev/shm" is under "/dev", "/devices" is not.
    return path == folder ||
           (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// The mount table writes a blank, tab, line feed and backslash in a path as \ and three octal
// digits.
std::string unescaped(std::string_view field) {
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        // The length is tested before the digits are read. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a
        // blank; a backslash without three octal digits stays as it is.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) &&
            isOctal(i + 3)) {
            path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

std::string lastPart(std::string_view path) {
    // "/run/user/" gives "user". The root keeps its slash here and ends up with an empty name.
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

bool isPseudoFileSystem(std::string_view type, std::string_view mountPoint) {
    if (std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type) != kPseudoTypes.end()) {
        return true;
    }
    // Memory file systems for the system's own use; one a player made elsewhere stays.
    return type == "tmpfs" && (isUnder(mountPoint, "/dev") || isUnder(mountPoint, "/run") ||
                               isUnder(mountPoint, "/sys") || isUnder(mountPoint, "/proc"));
}

PseudoMounts PseudoMounts::ofThisSystem() {
    std::ifstream table("/proc/self/mountinfo");
    return fromMountInfo(table);
}

PseudoMounts PseudoMounts::fromMountInfo(std::istream& table) {
    PseudoMounts mounts;
    // "36 35 98:0 /root /mount/point options [optional fields] - type source options"
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        fields >> id >> parent >> device >> root >> mountPoint;
        // Skips the options and however many optional fields there are. In "25 1 0:22 / /sys rw
        // shared:7 - sysfs sysfs rw" it passes "rw" and "shared:7", and the type read next is
        // "sysfs". A line without the dash runs out here, so no type is read and the line is left
        // out.
        while (fields >> field && field != "-") {
        }
        std::string type;
        if (fields >> type) {
            const std::string path = unescaped(mountPoint);
            if (isPseudoFileSystem(type, path)) {
                mounts.add(path);
            }
        }
    }
    return mounts;
}

void PseudoMounts::add(const std::string& mountPoint) {
    struct stat status {};
    // The path now leads to the root of the mounted file system, so its device and inode are what
    // a walk will see there. Name and folder are stored together or not at all, which is what lets
    // an unknown name rule a folder out.
    if (::stat(mountPoint.c_str(), &status) == 0) {
        m_names.insert(lastPart(mountPoint));
        m_folders.insert(
            {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)});
    }
}

bool PseudoMounts::isMountPoint(const std::filesystem::path& folder) const {
    const std::string name = lastPart(folder.native());
    // The root has no name to compare, so it goes straight to stat.
    if (!name.empty() && !mayBeMountPoint(name)) {
        return false;
    }
    struct stat status {};
    // A folder that cannot be examined counts as no mount point.
    return ::stat(folder.c_str(), &status) == 0 &&
           isMountPoint(static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino));
}

bool PseudoMounts::mayBeMountPoint(std::string_view name) const {
    return m_names.contains(name);
}

bool PseudoMounts::isMountPoint(std::uint64_t device, std::uint64_t inode) const {
    // Inode numbers repeat from one file system to the next, so only the pair identifies a folder.
    return m_folders.contains({device, inode});
}
