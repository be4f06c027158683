#include "IndexWriter.h"

#include <chrono>
#include <stdexcept>

namespace {

constexpr auto kWriteInterval = std::chrono::milliseconds(50);
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kMaxCollectedBytes = 4 * kBatchBytes;

}  // namespace

IndexWriter::IndexWriter(const std::filesystem::path& file, Flushing flushing)
    : m_flushing(flushing) {
    // Unbuffered: each batch goes to the file in one piece, made of whole lines.
    m_file.rdbuf()->pubsetbuf(nullptr, 0);
    m_file.open(file, std::ios::binary | std::ios::trunc);
    if (!m_file) {
        throw std::runtime_error("cannot create " + file.string());
    }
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
            write(m_collected);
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

bool IndexWriter::close() {
    if (m_writer.joinable()) {
        m_writer.request_stop();
        m_writer.join();
    } else if (!m_collected.empty()) {
        write(m_collected);
        m_collected.clear();
    }
    if (m_file.is_open()) {
        m_file.close();
    }
    return !m_failed;
}

void IndexWriter::write(const std::string& batch) {
    if (!batch.empty() && !m_failed) {
        m_file.write(batch.data(), static_cast<std::streamsize>(batch.size()));
        m_failed = !m_file;
    }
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
        write(batch);
        batch.clear();
    }
}
