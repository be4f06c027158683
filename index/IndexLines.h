#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "index/LineTable.h"
#include "index/ReadOnlyFile.h"

// The lines of the index file as last read, kept between operations so that a round reads only
// what is new: the line table, the identity of the file it was read from and a few of its bytes
// (at the head and just before its end). An update checks the file in a few bytes; a file that
// grew is read from where the table ends, any other change is read anew.
//
// A change that keeps the identity (a rewrite inside one tick of the file system's clock, same
// size) is seen where it touches the checked bytes or the line read; elsewhere it stays unseen
// until the file changes again.
class IndexLines {
public:
    // The longest line that can name a file: the system opens no longer path (PATH_MAX counts
    // the path's closing NUL byte).
    static constexpr std::int64_t kLongestLineBytes = PATH_MAX - 1;

    // Run on the calling thread when a long stretch of the file is read (a first read of a huge
    // index) and every few hundredths of a second until it is done, so that its caller can keep
    // answering.
    void setWhileReading(std::function<void()> whileReading);

    // Brings the table up to the file as it is now.
    void update(const ReadOnlyFile& file);

    // Forgets the table, so the next update reads the file anew.
    void forget();

    // Takes over what `other` read (its table and what it knows of the file), keeping this one's
    // whileReading.
    void takeReadOf(IndexLines&& other);

    std::int64_t count() const { return m_table.count(); }

    // The bytes of line `line` (0 for the first) without its line end; of the last line when the
    // file holds fewer lines; nothing when it holds none. A line longer than kLongestLineBytes
    // names no file and comes back empty, and is never read: memory stays bounded whatever the
    // file holds.
    std::optional<std::string> line(const ReadOnlyFile& file, std::int64_t line);

private:
    // before: the file's identity, taken just now.
    void readAnew(const ReadOnlyFile& file, const FileIdentity& before);
    void readOn(const ReadOnlyFile& file, const FileIdentity& now);
    bool checkedBytesHold(const ReadOnlyFile& file) const;
    void rememberCheckedBytes(const ReadOnlyFile& file);
    struct LineRead {
        std::string bytes;
        bool asTheTableSays;  // false: the file no longer splits there
    };
    LineRead readLine(const ReadOnlyFile& file, std::int64_t line) const;

    LineTable m_table;
    std::optional<FileIdentity> m_identity;  // empty: the table stands for no file
    std::string m_head;
    std::string m_tail;
    std::function<void()> m_whileReading;
};
