#include "SystemDrives.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <QFile>
#include <QStorageInfo>

#include "index/PseudoFileSystems.h"

namespace {

namespace fs = std::filesystem;

bool isPseudo(const QStorageInfo& volume) {
    return isPseudoFileSystem(volume.fileSystemType().toStdString(),
                              QFile::encodeName(volume.rootPath()).toStdString());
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
