#include "SystemDrives.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include "browse/OfferedDrives.h"
#include "index/PseudoFileSystems.h"

namespace {

namespace fs = std::filesystem;

bool isPseudo(const QStorageInfo& volume) {
    return isPseudoFileSystem(volume.fileSystemType().toStdString(),
                              QFile::encodeName(volume.rootPath()).toStdString());
}

}  // namespace

std::vector<DriveProvider::Drive> SystemDrives::drives() {
    DriveSources sources;
    sources.home = QFile::encodeName(QDir::homePath()).toStdString();
    // The music folder the desktop names (user-dirs.dirs, as xdg-user-dir reads it), if it is
    // there.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir()) {
        sources.music = QFile::encodeName(music).toStdString();
    }
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.bytesTotal() > 0 && !isPseudo(volume)) {
            sources.volumes.push_back(
                {QFile::encodeName(volume.rootPath()).toStdString(), volume.name()});
        }
    }
    return offeredDrives(sources);
}

std::string SystemDrives::startFolder() {
    std::error_code error;
    const fs::path folder = fs::current_path(error);
    // A current folder that was removed has no path any more; start at the top instead.
    if (error) {
        return std::string(1, static_cast<char>(fs::path::preferred_separator));
    }
    // The menu's launcher keeps the index in the same folder as it names it.
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/tonlotto");
    if (fs::equivalent(folder, fs::path(QFile::encodeName(dataFolder).toStdString()), error)) {
        const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        return QFile::encodeName(!music.isEmpty() && QFileInfo(music).isDir() ? music
                                                                              : QDir::homePath())
            .toStdString();
    }
    return folder.string();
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
