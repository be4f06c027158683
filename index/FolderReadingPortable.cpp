/*
 * Reads folders through std::filesystem. An OpenFolder holds just a path and no open handle, so
 * each question about an entry looks the path up again. EntryReader opens its iterator in begin(),
 * keeps any error from that for next() to report, and then hands out one entry per call.
 */
#include "FolderReading.h"

#if __has_include(<sys/stat.h>)
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

EntryKind kindOfStatus(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::directory:
            return EntryKind::folder;
        case fs::file_type::regular:
            return EntryKind::file;
        case fs::file_type::symlink:
            return EntryKind::link;
        case fs::file_type::not_found:
        // A status that could not be read has the type none and counts as unknown, like a missing
        // entry.
        case fs::file_type::none:
            return EntryKind::unknown;
        default:
            return EntryKind::other;
    }
}

}  // namespace

std::shared_ptr<const OpenFolder> OpenFolder::start(const std::string& path,
                                                    std::error_code& error) {
    if (!fs::is_directory(path, error)) {
        // For an existing entry that is no folder, is_directory answers false without an error, so
        // one is set here; a null result then comes with a reason.
        if (!error) {
            error = std::make_error_code(std::errc::not_a_directory);
        }
        return nullptr;
    }
    return std::shared_ptr<const OpenFolder>(new OpenFolder(path));
}

// With no descriptor to start from, the name goes unused and the full path is opened.
std::shared_ptr<const OpenFolder> OpenFolder::sub(std::string_view, const std::string& path,
                                                  std::error_code& error) const {
    return deep(path, error);
}

std::shared_ptr<const OpenFolder> OpenFolder::deep(const std::string& path,
                                                   std::error_code& error) {
    // symlink_status looks at the link itself, so a link to a folder is refused as
    // not_a_directory.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error) {
        return nullptr;
    }
    if (status.type() != fs::file_type::directory) {
        error = std::make_error_code(std::errc::not_a_directory);
        return nullptr;
    }
    return std::shared_ptr<const OpenFolder>(new OpenFolder(path));
}

OpenFolder::~OpenFolder() = default;

// The error code is dropped, because a failed lookup already shows in the status type and becomes
// unknown.
EntryKind OpenFolder::kindOf(std::string_view name, bool followLink) const {
    std::error_code error;
    const fs::path entry = m_path / name;
    return kindOfStatus(followLink ? fs::status(entry, error) : fs::symlink_status(entry, error));
}

bool OpenFolder::idOf(std::string_view name, FolderId& id) const {
#if __has_include(<sys/stat.h>)
    // std::filesystem tells no device and inode; a POSIX system does.
    struct stat status {};
    // lstat does not follow a link, so the id is that of the entry itself.
    if (::lstat((m_path / name).c_str(), &status) != 0) {
        return false;
    }
    id = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return true;
#else
    // No mount table of pseudo file systems either: no folder needs to be known by its id.
    (void)name;
    (void)id;
    return false;
#endif
}

EntryReader::EntryReader() = default;

EntryReader::~EntryReader() = default;

void EntryReader::begin(const OpenFolder& folder) {
    m_openError.clear();
    // begin() has no way to report a failure, so the error waits for the first next().
    m_entries = fs::directory_iterator(folder.m_path, m_openError);
    m_first = true;
}

bool EntryReader::next(FolderEntry& entry, std::error_code& error) {
    if (m_openError) {
        error = m_openError;
        return false;
    }
    // A new iterator already stands on the first entry, so stepping on the first call would lose
    // it. Later calls step first, which leaves the current entry in place between calls.
    if (!m_first) {
        m_entries.increment(error);
        if (error) {
            return false;
        }
    }
    m_first = false;
    if (m_entries == m_end) {
        return false;
    }
    const fs::directory_entry& current = *m_entries;
    // Kept in a member, since entry.name is only a view and must last until the next call.
    m_name = current.path().filename().string();
    entry.name = m_name;
    // A kind that cannot be read does not end the listing; the entry is handed out as unknown.
    std::error_code unknown;
    entry.kind = kindOfStatus(current.symlink_status(unknown));
    return true;
}
