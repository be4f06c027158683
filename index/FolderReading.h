#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#if defined(__linux__) && !defined(TONLOTTO_PORTABLE_FOLDER_READING)
#define TONLOTTO_LINUX_FOLDER_READING 1
#else
#include <filesystem>
#endif

// How the walk reads folders: on Linux with the kernel's own calls (each folder opened relative to
// its parent's descriptor, its entries read in large blocks into a buffer kept from folder to
// folder, an entry's kind taken from the listing itself), elsewhere through std::filesystem.

enum class EntryKind { folder, file, link, other, unknown };

struct FolderId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// One entry of a folder. name stays valid until the next entry is read, and a NUL follows it.
struct FolderEntry {
    std::string_view name;
    EntryKind kind = EntryKind::unknown;
};

// A folder opened for reading, closed when the object ends.
class OpenFolder {
public:
    // The walk's first folder, by its path; a link there is followed.
    static std::shared_ptr<const OpenFolder> start(const std::string& path, std::error_code& error);
    // A folder deep in the walk, by its full path, never through a link (at its end).
    static std::shared_ptr<const OpenFolder> deep(const std::string& path, std::error_code& error);
    // A folder inside this one, by its name, never through a link. path is its full path.
    std::shared_ptr<const OpenFolder> sub(std::string_view name, const std::string& path,
                                          std::error_code& error) const;

    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // What an entry is, asked of the system; a link is looked through when followLink is set.
    // EntryKind::unknown when the entry has gone.
    EntryKind kindOf(std::string_view name, bool followLink) const;
    // Which folder an entry is, without following a link; false when it has gone.
    bool idOf(std::string_view name, FolderId& id) const;

private:
    friend class EntryReader;
#ifdef TONLOTTO_LINUX_FOLDER_READING
    explicit OpenFolder(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor;
#else
    explicit OpenFolder(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
#endif
};

// Reads the entries of one folder after the other ("." and ".." left out), through a buffer that
// each walker keeps for all its folders.
class EntryReader {
public:
    EntryReader();
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    void begin(const OpenFolder& folder);
    // The next entry; false at the end of the folder, or with error set when it cannot be read on.
    bool next(FolderEntry& entry, std::error_code& error);

private:
#ifdef TONLOTTO_LINUX_FOLDER_READING
    static constexpr std::size_t kBufferBytes = 64 * 1024;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_filled = 0;
    std::size_t m_at = 0;
    int m_descriptor = -1;
#else
    std::filesystem::directory_iterator m_entries;
    std::filesystem::directory_iterator m_end;
    bool m_first = true;
    std::string m_name;
    std::error_code m_openError;
#endif
};
