#include "IndexWriter.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr auto kWriteInterval = std::chrono::milliseconds(50);
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kMaxCollectedBytes = 4 * kBatchBytes;

}  // namespace

IndexWriter::IndexWriter(const std::filesystem::path& file, Flushing flushing)
    : m_flushing(flushing),
      // Opening never waits: a FIFO under the index's name that nobody reads is refused (ENXIO)
      // instead of holding the listing, or the game's fallback thread, for good.
      m_descriptor(
          ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666)) {
    if (m_descriptor < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create " + file.string());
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
    while (!bytes.empty() && !m_failure) {
        const ssize_t written = ::write(m_descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            m_failure.assign(errno, std::generic_category());
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}
