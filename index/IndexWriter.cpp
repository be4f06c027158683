#include "IndexWriter.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "index/IndexLock.h"

namespace {

constexpr auto kWriteInterval = std::chrono::milliseconds(50);
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kMaxCollectedBytes = 4 * kBatchBytes;
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

IndexWriter::IndexWriter(const std::filesystem::path& file, Flushing flushing)
    : m_flushing(flushing),
      // Opening never waits: a FIFO under the index's name that nobody reads is refused (ENXIO)
      // instead of holding the listing, or the game's fallback thread, for good. Not truncated
      // yet: a listing that holds the index keeps it whole.
      m_descriptor(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666)) {
    if (m_descriptor < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create " + file.string());
    }
    if (!IndexLock::claim(m_descriptor)) {
        ::close(m_descriptor);
        throw std::system_error(std::make_error_code(std::errc::device_or_resource_busy),
                                "another listing is writing " + file.string());
    }
    // Something else under the index's name (a pipe) has nothing to empty.
    struct stat status {};
    if (::fstat(m_descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        ::ftruncate(m_descriptor, 0) != 0) {
        const int error = errno;
        ::close(m_descriptor);
        throw std::system_error(error, std::generic_category(), "cannot empty " + file.string());
    }
    ::fcntl(m_descriptor, F_SETFL, ::fcntl(m_descriptor, F_GETFL) & ~O_NONBLOCK);
    if (m_flushing == Flushing::byOwnThread) {
        m_writer = std::jthread([this](std::stop_token stop) { writeLoop(stop); });
    }
}

IndexWriter::~IndexWriter() {
    close();
}

void IndexWriter::writeLines(std::string_view lines) {
    if (m_flushing == Flushing::byCaller) {
        const auto now = std::chrono::steady_clock::now();
        if (m_collected.empty()) {
            m_collectedSince = now;
        }
        m_collected.append(lines);
        if (!m_collected.empty() &&
            (m_collected.size() >= kBatchBytes || now - m_collectedSince >= kWriteInterval)) {
            writeAll(m_collected);
            m_collected.clear();
        }
        return;
    }
    if (lines.empty()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    // Waiting here only happens when the disk is slower than the walk.
    m_room.wait(lock, [this] { return m_collected.size() < kMaxCollectedBytes; });
    m_collected.append(lines);
    if (m_collected.size() >= kBatchBytes) {
        m_wake.notify_one();
    }
}

std::error_code IndexWriter::close() {
    if (m_descriptor < 0) {
        return m_failure;
    }
    if (m_writer.joinable()) {
        m_writer.request_stop();
        m_writer.join();
    } else if (!m_collected.empty()) {
        writeAll(m_collected);
        m_collected.clear();
    }
    if (::close(m_descriptor) != 0 && !m_failure) {
        m_failure.assign(errno, std::generic_category());
    }
    m_descriptor = -1;
    return m_failure;
}

void IndexWriter::writeLoop(std::stop_token stop) {
    std::string batch;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, stop, kWriteInterval,
                            [this] { return m_collected.size() >= kBatchBytes; });
            if (m_collected.empty() && stop.stop_requested()) {
                return;
            }
            batch.swap(m_collected);
            m_collected.clear();
        }
        m_room.notify_all();
        writeAll(batch);
        batch.clear();
    }
}

void IndexWriter::writeAll(std::string_view bytes) {
    // Each batch goes to the file in one piece where the system allows, made of whole lines;
    // after a failed write no later line is written.
    if (m_failure) {
        return;
    }
    const std::string_view batch = bytes;
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            m_failure.assign(errno, std::generic_category());
            cutToWholeLines(batch.substr(0, batch.size() - bytes.size()));
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    m_wholeBytes += static_cast<off_t>(batch.size());
}

void IndexWriter::cutToWholeLines(std::string_view writtenOfBatch) {
    // A full disk takes part of a batch before it refuses the rest: the file keeps the whole
    // lines of that part, never the head of a line without its end.
    const std::size_t lineEnd = writtenOfBatch.rfind(kLineEnd);
    const off_t whole =
        m_wholeBytes +
        (lineEnd == std::string_view::npos ? 0 : static_cast<off_t>(lineEnd + kLineEnd.size()));
    while (::ftruncate(m_descriptor, whole) != 0 && errno == EINTR) {
    }
    m_wholeBytes = whole;
}
