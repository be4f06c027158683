#include "index/IndexLines.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A few bytes at each end: enough to tell a rewrite from the same listing, one read each.
constexpr std::int64_t kCheckBytes = 64;
constexpr std::int64_t kBlockBytes = 64 * 1024;
constexpr std::int64_t kPieceBytes = 4 * 1024 * 1024;
constexpr std::int64_t kMostPieces = 4;
// Shorter stretches are read at once on the calling thread: a few milliseconds.
constexpr std::int64_t kLongReadBytes = 2 * kPieceBytes;
constexpr std::chrono::milliseconds kWhileReadingStep{20};

std::string readRange(const ReadOnlyFile& file, std::int64_t from, std::int64_t to) {
    std::string bytes(static_cast<std::size_t>(to - from), '\0');
    bytes.resize(file.readAt(from, bytes.data(), bytes.size()));
    return bytes;
}

// Reads from the end of the table up to end or the end of the file, in blocks no larger than what
// is left to read.
void takeUpTo(const ReadOnlyFile& file, LineTable& table, std::int64_t end) {
    if (table.bytesTaken() >= end) {
        return;
    }
    const std::int64_t blockBytes = std::min(kBlockBytes, end - table.bytesTaken());
    const auto block = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(blockBytes));
    while (table.bytesTaken() < end) {
        const auto wanted =
            static_cast<std::size_t>(std::min(blockBytes, end - table.bytesTaken()));
        const std::size_t got = file.readAt(table.bytesTaken(), block.get(), wanted);
        if (got == 0) {
            return;
        }
        table.take({block.get(), got});
    }
}

// Counts down the pieces still being read; the reading thread waits on it in short steps.
class PiecesLeft {
public:
    explicit PiecesLeft(unsigned pieces) : m_left(pieces) {}

    void done() {
        const std::scoped_lock lock(m_mutex);
        if (--m_left == 0) {
            m_allDone.notify_all();
        }
    }
    // Whether every piece is done, waiting for it at most `step`.
    bool waitFor(std::chrono::milliseconds step) {
        std::unique_lock lock(m_mutex);
        return m_allDone.wait_for(lock, step, [this] { return m_left == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_allDone;
    unsigned m_left;
};

// The table taken on from where it ends up to `end`. A large stretch is read in a few pieces at
// once, each on a thread of its own: the copying out of the system's cache, not the scan, is most
// of the work, and it goes on in parallel, while the calling thread runs whileReading in short
// steps (a first read of a huge index takes as long as the disk needs).
LineTable readOnTo(const ReadOnlyFile& file, LineTable table, std::int64_t end,
                   const std::function<void()>& whileReading) {
    const std::int64_t begin = table.bytesTaken();
    const std::int64_t size = end - begin;
    if (size < kLongReadBytes) {
        takeUpTo(file, table, end);
        return table;
    }
    const std::int64_t cores = std::max(1U, std::thread::hardware_concurrency());
    const auto pieces = static_cast<unsigned>(
        std::clamp<std::int64_t>(size / kPieceBytes, 1, std::min(kMostPieces, cores)));
    std::vector<LineTable> tables(pieces);
    tables.front() = std::move(table);
    std::vector<std::exception_ptr> failures(pieces);
    PiecesLeft left(pieces);
    {
        const auto readPiece = [&](unsigned piece) {
            try {
                const std::int64_t from = begin + size * piece / pieces;
                const std::int64_t to = begin + size * (piece + 1) / pieces;
                if (piece > 0) {
                    tables[piece] = LineTable::from(
                        from, readRange(file, std::max<std::int64_t>(0, from - 2), from));
                }
                tables[piece].expect(to - from);
                takeUpTo(file, tables[piece], to);
            } catch (...) {
                failures[piece] = std::current_exception();
            }
            left.done();
        };
        std::vector<std::jthread> readers;
        for (unsigned piece = 0; piece < pieces; ++piece) {
            readers.emplace_back(readPiece, piece);
        }
        // Once at the start, so that even a read that ends soon answers what waited for it.
        do {
            if (whileReading) {
                whileReading();
            }
        } while (!left.waitFor(kWhileReadingStep));
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    // A piece that came up short (the file shrank meanwhile) ends the table there.
    return LineTable::joined(std::move(tables));
}

}  // namespace

void IndexLines::update(const ReadOnlyFile& file) {
    const FileIdentity now = file.identity();
    if (m_identity && now.sameFileAs(*m_identity) && now.size >= m_identity->size &&
        checkedBytesHold(file)) {
        if (now.size > m_identity->size) {
            readOn(file, now);
        } else if (now != *m_identity) {
            readAnew(file, now);  // touched or rewritten in place with the same size
        }
        return;
    }
    readAnew(file, now);
}

void IndexLines::setWhileReading(std::function<void()> whileReading) {
    m_whileReading = std::move(whileReading);
}

void IndexLines::forget() {
    m_table.clear();
    m_identity.reset();
    m_head.clear();
    m_tail.clear();
}

void IndexLines::takeReadOf(IndexLines&& other) {
    m_table = std::move(other.m_table);
    m_identity = std::move(other.m_identity);
    m_head = std::move(other.m_head);
    m_tail = std::move(other.m_tail);
}

std::optional<std::string> IndexLines::line(const ReadOnlyFile& file, std::int64_t line) {
    for (bool again = false;; again = true) {
        if (m_table.count() == 0) {
            return std::nullopt;
        }
        LineRead read = readLine(file, std::min(line, m_table.count() - 1));
        if (read.asTheTableSays || again) {
            return std::move(read.bytes);
        }
        // The file was rewritten without a trace in its identity: learn it again.
        readAnew(file, file.identity());
    }
}

void IndexLines::readAnew(const ReadOnlyFile& file, const FileIdentity& before) {
    forget();
    m_table = readOnTo(file, LineTable(), before.size, m_whileReading);
    // What the listing added meanwhile. Changed while it was read: the table holds what was read,
    // and the next update reads anew.
    const FileIdentity after = file.identity();
    m_table = readOnTo(file, std::move(m_table), after.size, m_whileReading);
    if (after == before && m_table.bytesTaken() == before.size) {
        m_identity = before;
        rememberCheckedBytes(file);
    }
}

void IndexLines::readOn(const ReadOnlyFile& file, const FileIdentity& now) {
    m_table = readOnTo(file, std::move(m_table), now.size, m_whileReading);
    if (m_table.bytesTaken() != now.size) {
        readAnew(file, file.identity());  // shrunk while it was read
        return;
    }
    m_identity = now;
    rememberCheckedBytes(file);
}

bool IndexLines::checkedBytesHold(const ReadOnlyFile& file) const {
    const std::int64_t end = m_identity->size;
    return readRange(file, 0, std::min(end, kCheckBytes)) == m_head &&
           readRange(file, std::max<std::int64_t>(0, end - kCheckBytes), end) == m_tail;
}

void IndexLines::rememberCheckedBytes(const ReadOnlyFile& file) {
    const std::int64_t end = m_identity->size;
    m_head = readRange(file, 0, std::min(end, kCheckBytes));
    m_tail = readRange(file, std::max<std::int64_t>(0, end - kCheckBytes), end);
}

IndexLines::LineRead IndexLines::readLine(const ReadOnlyFile& file, std::int64_t line) const {
    const std::int64_t start = m_table.start(line);
    const bool last = line + 1 == m_table.count();
    const std::int64_t end = last ? m_table.bytesTaken() : m_table.start(line + 1);
    // Longer than any path even with its line end: not read, whatever the file holds there now.
    if (end - start > kLongestLineBytes + 2) {
        return {std::string(), true};
    }
    // Two bytes before the line: the line end that the table says ends the line before.
    const std::int64_t from = std::max<std::int64_t>(0, start - 2);
    LineRead read{readRange(file, from, end), true};
    std::string& bytes = read.bytes;
    const auto lineAt = std::min(static_cast<std::size_t>(start - from), bytes.size());
    const std::string_view before = std::string_view(bytes).substr(0, lineAt);
    read.asTheTableSays =
        bytes.size() == static_cast<std::size_t>(end - from) &&
        (start == 0 || LineTable::startsLineAfter(before)) &&
        !(before.ends_with('\r') && bytes.size() > lineAt && bytes[lineAt] == '\n');
    bytes.erase(0, lineAt);
    const std::size_t cr = bytes.find('\r');
    if (cr == std::string::npos) {
        read.asTheTableSays = read.asTheTableSays && last;
    } else {
        read.asTheTableSays =
            read.asTheTableSays && bytes.size() - cr == (bytes.ends_with("\r\n") ? 2U : 1U);
        bytes.resize(cr);
    }
    if (bytes.size() > static_cast<std::size_t>(kLongestLineBytes)) {
        bytes.clear();
    }
    return read;
}
