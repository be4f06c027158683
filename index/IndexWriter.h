#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <sys/types.h>

// Writes the index file, whole lines each ended by CR LF. The constructor claims the file for this
// writer (IndexLock) and then empties it, or creates it. When a write fails (a full disk), the file
// is cut back to its last whole line. Lines are collected and written whole and at least every 50
// ms, so a reader of the growing file meets at most one line still being written, and a line found
// during a slow stretch of the walk still reaches the file soon. Writing never holds up the walk
// for long and never collects more than a bounded amount of text.
class IndexWriter {
public:
    // Who writes what was collected: a thread of the writer's own, or the caller of writeLines,
    // which then has to call it often (an empty block will do) to keep the 50 ms.
    enum class Flushing { byOwnThread, byCaller };

    // Throws std::system_error with the system's reason when the file cannot be created, and
    // with std::errc::device_or_resource_busy when another listing holds it (left as it is).
    explicit IndexWriter(const std::filesystem::path& file,
                         Flushing flushing = Flushing::byOwnThread);
    ~IndexWriter();
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    // lines: whole lines, each ended by CR LF.
    void writeLines(std::string_view lines);

    // Writes what is still collected and closes the file; the system's reason when a write or
    // the close failed (later lines are not written after a failed write), empty otherwise.
    std::error_code close();

private:
    void writeLoop(std::stop_token stop);
    void writeAll(std::string_view bytes);
    void cutToWholeLines(std::string_view writtenOfBatch);

    const Flushing m_flushing;
    int m_descriptor;        // -1 once closed
    off_t m_wholeBytes = 0;  // the file's length: whole lines only
    std::mutex m_mutex;
    std::condition_variable_any m_wake;  // the writer: a full batch or the end
    std::condition_variable m_room;      // the walk: the batch has been taken
    std::string m_collected;
    std::chrono::steady_clock::time_point
        m_collectedSince;       // by the caller: the oldest line's time
    std::error_code m_failure;  // the writer's until it has ended
    std::jthread m_writer;      // last: starts after everything it uses
};
