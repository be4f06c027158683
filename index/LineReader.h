#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// Reads a file as lines of bytes. A line ends at a CR, at a CR LF (the pair is one line end) or
// at the end of the file; the line end is not part of the line, a lone LF is. A line end at the
// very end of the file starts no further line, and an empty line is a line. The file is read in
// large blocks and scanned with memchr.
//
// Only a regular file is read, opened as openRegularFile opens it (never waiting). Failures of
// opening and reading are std::system_error with the system's reason.
class LineReader final {
public:
    // Bytes per read: large enough that the system call costs nothing next to the scan, small
    // enough to stay in the cache while it is scanned.
    static constexpr std::size_t kBlockBytes = 256 * 1024;
    // A file smaller than a block when it is opened gets a buffer of its own size, but not below
    // a page, so that a file the listing is still appending to is not read in slivers.
    static constexpr std::size_t kSmallFileBlockBytes = 4 * 1024;

    explicit LineReader(const std::filesystem::path& file);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line's bytes into line (reusing its storage); false and line empty when no line is
    // left.
    bool readLine(std::string& line);

private:
    // Makes the unread part of the buffer non-empty; false at the end of the file.
    bool fill();
    // Steps over an LF that completes a CR LF line end; false when no further line is left.
    bool startLine();

    std::filesystem::path m_path;
    std::FILE* const m_file;
    std::size_t m_blockBytes;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    // The last line ended at a CR: an LF right after it belongs to that line end.
    bool m_afterCr = false;
};
