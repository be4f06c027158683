#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

// Writes the index file line by line, each line ended by CR LF. The file is created anew (an old
// one truncated) by the constructor. Lines are collected and written by a thread of their own,
// whole lines only and at least every 50 ms, so a reader of the growing file meets at most one
// line still being written, and a line found during a slow stretch of the walk still reaches the
// file soon. Writing never holds up the walk for long and never collects more than a bounded
// amount of text.
class IndexWriter {
public:
    // Throws std::system_error with the system's reason when the file cannot be created.
    explicit IndexWriter(const std::filesystem::path& file);
    ~IndexWriter();
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    void writeLine(std::string_view line);

    // Writes what is still collected and closes the file; the system's reason when a write or
    // the close failed (later lines are not written after a failed write), empty otherwise.
    std::error_code close();

private:
    void writeLoop(std::stop_token stop);
    void writeAll(std::string_view bytes);

    int m_descriptor;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;  // the writer: a full batch or the end
    std::condition_variable m_room;      // the walk: the batch has been taken
    std::string m_collected;
    std::error_code m_failure;  // the writer's until it has ended
    std::jthread m_writer;      // last: starts after everything it uses
};
