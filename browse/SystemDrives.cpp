#include "SystemDrives.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <QFile>
#include <QStorageInfo>

namespace {

namespace fs = std::filesystem;

// Kernel and runtime file systems that hold no files of the player's.
constexpr std::array<std::string_view, 22> kPseudoTypes = {
    "autofs",    "binfmt_misc", "bpf",      "cgroup",   "cgroup2",    "configfs",
    "debugfs",   "devpts",      "devtmpfs", "efivarfs", "fusectl",    "hugetlbfs",
    "mqueue",    "nsfs",        "proc",     "pstore",   "rpc_pipefs", "securityfs",
    "selinuxfs", "sysfs",       "tracefs",  "rootfs",
};

bool isUnder(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isPseudo(const QStorageInfo& volume) {
    const QByteArray type = volume.fileSystemType();
    if (std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type.toStdString()) !=
        kPseudoTypes.end()) {
        return true;
    }
    // Memory file systems for the system's own use; one a player made elsewhere stays.
    const QString root = volume.rootPath();
    return type == "tmpfs" &&
           (isUnder(root, QStringLiteral("/dev")) || isUnder(root, QStringLiteral("/run")) ||
            isUnder(root, QStringLiteral("/sys")) || isUnder(root, QStringLiteral("/proc")));
}

}  // namespace

std::vector<DriveProvider::Drive> SystemDrives::drives() {
    std::vector<Drive> found;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || volume.bytesTotal() <= 0 || isPseudo(volume)) {
            continue;
        }
        const std::string root = QFile::encodeName(volume.rootPath()).toStdString();
        const bool known = std::any_of(found.begin(), found.end(),
                                       [&](const Drive& drive) { return drive.root == root; });
        if (!known) {
            found.push_back({root, volume.name()});
        }
    }
    // The top of the folder tree is always offered, so every folder can be reached.
    const std::string rootOfAll = fs::path(currentFolder()).root_path().string();
    if (std::none_of(found.begin(), found.end(),
                     [&](const Drive& drive) { return drive.root == rootOfAll; })) {
        found.push_back({rootOfAll, {}});
    }
    std::sort(found.begin(), found.end(),
              [](const Drive& a, const Drive& b) { return a.root < b.root; });
    return found;
}

std::string SystemDrives::currentFolder() {
    std::error_code error;
    const fs::path folder = fs::current_path(error);
    // A current folder that was removed has no path any more; start at the top instead.
    return error ? std::string(1, static_cast<char>(fs::path::preferred_separator))
                 : folder.string();
}

std::vector<std::string> SystemDrives::subfolders(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator entry(fs::path(folder), error);
    if (error) {
        throw std::runtime_error(folder + ": " + error.message());
    }
    std::vector<std::string> names;
    for (const fs::directory_iterator end; entry != end;) {
        // is_directory follows links, so a link to a folder opens like the folder.
        std::error_code statusError;
        if (entry->is_directory(statusError)) {
            names.push_back(entry->path().filename().string());
        }
        entry.increment(error);
        if (error) {
            throw std::runtime_error(folder + ": " + error.message());
        }
    }
    return names;
}
