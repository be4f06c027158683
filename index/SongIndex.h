#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "index/IndexLines.h"

// The index file does not exist (the classic error 53). The round controller answers it by
// opening the folder chooser; every other failure of the index is a std::runtime_error.
class MissingIndexError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure of the index file that no restart of the round can mend: the path it was looked for
// under and the system's reason. The round controller tells the player.
class IndexFileError : public std::system_error {
public:
    IndexFileError(std::filesystem::path file, const std::system_error& failure)
        : std::system_error(failure), m_file(std::move(file)) {}

    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// The index is there but cannot be found, opened or read (a folder in its place, no right to
// read it).
class UnreadableIndexError final : public IndexFileError {
public:
    using IndexFileError::IndexFileError;
};

// The index is empty and cannot be deleted (no right to change the folder it lies in): every
// count would find it again.
class UndeletableIndexError final : public IndexFileError {
public:
    using IndexFileError::IndexFileError;
};

// The index is empty while a listing is still writing it (IndexLock): it is not deleted, since
// the listing's lines would go into a file nobody finds; a later count will find them.
class IndexBeingWrittenError final : public IndexFileError {
public:
    using IndexFileError::IndexFileError;
};

// The line number drawn last, carried through one run of the round controller (restarts
// included); empty at the start of each run. An empty number equals no line number.
struct PreviousNumber {
    std::optional<std::int64_t> value;
};

// The song index "TonLotto.idx" in a folder (the game's current directory): one full path per
// line, lines as LineReader splits them. Every operation sees the file as it is at that moment (the
// listing may still be appending to it), but reads only what it does not know yet: the table of
// where the lines start is kept between operations, the file is never held open between them.
//
// The name is matched without regard to letter case: the exact "TonLotto.idx" when it is there,
// otherwise the first of the other case variants ("TONLOTTO.IDX", "tonlotto.idx", ...) in byte
// order of their names.
//
// Only a regular file is read, and opening it never waits (a FIFO under its name is a failure).
// Failures: MissingIndexError when no variant is there; UnreadableIndexError when one is there but
// cannot be opened or read; UndeletableIndexError when an empty index cannot be deleted;
// IndexBeingWrittenError when it is empty and a listing holds it.
class SongIndex {
public:
    static constexpr std::string_view kFileName = "TonLotto.idx";

    explicit SongIndex(std::filesystem::path folder = ".");

    // Run on the calling thread every few hundredths of a second while a long stretch of the file
    // is read, so that the caller keeps its window answering during the first read of a huge
    // index.
    void setWhileReading(std::function<void()> whileReading);

    // Reads the index's line table on a thread of its own, when the index is there, so that the
    // first count finds it read (and waits for it, running whileReading, should it still be
    // reading). That count checks the table against the file as every operation does: a file
    // changed meanwhile is read on or anew. A failure here is no failure of the index: the
    // operations meet it again themselves.
    void readAhead();

    // The index's path under whatever letter case it has on disk; MissingIndexError when absent.
    std::filesystem::path locate() const;

    // The number of lines (1 or more); nullopt after deleting an index that held no bytes.
    std::optional<std::int64_t> ZaehleTitel() const;

    // Draws z = whole part of n * random(), plus 1, redrawing while z equals the previous number
    // (with n == 1 the repeat is accepted, as no other line exists), stores z as the previous
    // number and returns line z, decoded by WandleUmlaute. Should the file have shrunk below z
    // lines since the count, the line read last stands in: the file's last line now, or, when no
    // line is left at all, the line of the operation before (the count's last line or the
    // previous candidate). n must be 1 or more (std::invalid_argument otherwise). A line that is
    // not valid UTF-8 is returned byte for byte when a file of exactly that name exists (a disk
    // whose names are in another encoding), and decoded by WandleUmlaute only otherwise. A line
    // that names no file, since it holds a NUL byte or is longer than any path
    // (IndexLines::kLongestLineBytes), gives an empty text, as an empty line does.
    std::string ZieheTitel(std::int64_t n, PreviousNumber& previous,
                           const std::function<double()>& random) const;

private:
    // Adopts what readAhead read, once it is done.
    void takeReadAhead() const;

    std::filesystem::path m_folder;
    std::function<void()> m_whileReading;
    // What the index held at the last operation; a cache that only makes the operations faster.
    mutable IndexLines m_lines;
    // The bytes of the line read last by any operation, standing in for a line that has vanished.
    mutable std::string m_lineReadLast;
    // Last, so that it is waited for before anything it reads from goes.
    mutable std::future<IndexLines> m_readAhead;
};

// A line's bytes as text (UTF-8): a valid UTF-8 line stays byte for byte; any other line is
// decoded as the old listing wrote it (seven umlaut bytes, the rest Windows-1252).
std::string WandleUmlaute(std::string_view line);
