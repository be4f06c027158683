#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// What tells one state of a file from another without reading it: which file it is (device and
// inode), how long it is and when it was last changed (with nanoseconds, where the file system
// keeps them). A rewrite inside one tick of the file system's clock keeps all of them.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool sameFileAs(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator==(const FileIdentity&) const = default;
};

// Opens a regular file for reading, never waiting, closed on exec; the caller closes the
// descriptor. Failures are std::system_error with the system's reason
// (errc::no_such_file_or_directory when the file is not there, errc::is_a_directory for a folder,
// errc::not_supported for a FIFO, socket or device).
int openRegularFile(const std::filesystem::path& file);

// A regular file opened for reading by offset (by openRegularFile, failing as it does), closed
// when the object ends.
class ReadOnlyFile final {
public:
    explicit ReadOnlyFile(const std::filesystem::path& file);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    FileIdentity identity() const;

    // Reads up to size bytes from offset into into; fewer only at the end of the file.
    std::size_t readAt(std::int64_t offset, char* into, std::size_t size) const;

    // Closes the file, reporting a failure of the system.
    void close();

private:
    std::filesystem::path m_path;
    int m_descriptor = -1;
};
