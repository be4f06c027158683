/*
 * Reads folders through file descriptors and getdents64. An OpenFolder owns its descriptor and
 * closes it when the last shared_ptr goes; EntryReader only borrows it, so the folder must outlive
 * the reading. The reading position belongs to the descriptor and begin() does not rewind it, so
 * an OpenFolder can be listed once, by one reader.
 */
#include "FolderReading.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Call it straight after the failed call, before anything else can change errno.
std::error_code lastError() {
    return {errno, std::system_category()};
}

EntryKind kindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) {
        return EntryKind::folder;
    }
    if (S_ISREG(mode)) {
        return EntryKind::file;
    }
    return S_ISLNK(mode) ? EntryKind::link : EntryKind::other;
}

EntryKind kindOfType(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return EntryKind::folder;
        case DT_REG:
            return EntryKind::file;
        case DT_LNK:
            return EntryKind::link;
        // Some file systems do not fill in the type; kindOf() can then ask for it.
        case DT_UNKNOWN:
            return EntryKind::unknown;
        default:
            return EntryKind::other;
    }
}

// O_DIRECTORY makes open fail on anything but a folder; O_CLOEXEC keeps the descriptor out of
// programs started meanwhile.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

std::shared_ptr<const OpenFolder> OpenFolder::start(const std::string& path,
                                                    std::error_code& error) {
    const int descriptor = ::open(path.c_str(), kFolderFlags);
    if (descriptor < 0) {
        error = lastError();
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<const OpenFolder>(new OpenFolder(descriptor));
}

std::shared_ptr<const OpenFolder> OpenFolder::deep(const std::string& path,
                                                   std::error_code& error) {
    const int descriptor = ::open(path.c_str(), kFolderFlags | O_NOFOLLOW);
    if (descriptor < 0) {
        error = lastError();
        return nullptr;
    }
    return std::shared_ptr<const OpenFolder>(new OpenFolder(descriptor));
}

std::shared_ptr<const OpenFolder> OpenFolder::sub(std::string_view name, const std::string&,
                                                  std::error_code& error) const {
    // Only the start of name is passed on, so a NUL must follow it.
    const int descriptor = ::openat(m_descriptor, name.data(), kFolderFlags | O_NOFOLLOW);
    if (descriptor < 0) {
        error = lastError();
        return nullptr;
    }
    return std::shared_ptr<const OpenFolder>(new OpenFolder(descriptor));
}

OpenFolder::~OpenFolder() {
    ::close(m_descriptor);
}

// Any failure gives unknown, including a followed link whose target is missing.
EntryKind OpenFolder::kindOf(std::string_view name, bool followLink) const {
    struct stat status {};
    if (::fstatat(m_descriptor, name.data(), &status, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryKind::unknown;
    }
    return kindOfMode(status.st_mode);
}

// An inode number is unique only within its device, so both are needed. id is left untouched on
// failure.
bool OpenFolder::idOf(std::string_view name, FolderId& id) const {
    struct stat status {};
    if (::fstatat(m_descriptor, name.data(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    id = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

EntryReader::EntryReader() : m_buffer(new char[kBufferBytes]) {}

EntryReader::~EntryReader() = default;

// Marks the buffer as empty, so records left from the previous folder are dropped and next() asks
// the kernel at once.
void EntryReader::begin(const OpenFolder& folder) {
    m_descriptor = folder.m_descriptor;
    m_filled = 0;
    m_at = 0;
}

bool EntryReader::next(FolderEntry& entry, std::error_code& error) {
    for (;;) {
        if (m_at >= m_filled) {
            const ssize_t read = ::getdents64(m_descriptor, m_buffer.get(), kBufferBytes);
            // Zero is the end of the folder and leaves error as it was, so the caller must pass it
            // in cleared to tell the end from a failure.
            if (read <= 0) {
                if (read < 0) {
                    error = lastError();
                }
                return false;
            }
            m_filled = static_cast<std::size_t>(read);
            m_at = 0;
        }
        const auto* record = reinterpret_cast<const dirent64*>(m_buffer.get() + m_at);
        // Records vary in length. Stepping on before the name check lets the skipped "." and ".."
        // move forward too.
        m_at += record->d_reclen;
        const char* name = record->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        // The view points into the buffer, which the next refill overwrites.
        entry.name = std::string_view(name, std::strlen(name));
        entry.kind = kindOfType(record->d_type);
        return true;
    }
}
