/*
 * Passes interleaved frames from one thread to another without a lock. write() copies samples in
 * and then publishes them by advancing m_written; read() copies them out and then gives the room
 * back by advancing m_read. Each release store pairs with the other side's acquire load, so a
 * counter is never seen ahead of the copying it stands for. Discarding uses a third counter
 * because only the reader side moves m_read.
 */
#include "SampleRing.h"

#include <algorithm>

SampleRing::SampleRing(std::size_t capacityFrames, int channels)
    : m_capacityFrames(capacityFrames),
      m_channels(static_cast<std::size_t>(channels)),
      m_samples(capacityFrames * m_channels) {}

std::size_t SampleRing::freeFrames() const {
    return m_capacityFrames -
           (m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire));
}

std::size_t SampleRing::write(const float* in, std::size_t frames) {
    const std::size_t written = m_written.load(std::memory_order_relaxed);
    const std::size_t fill = written - m_read.load(std::memory_order_acquire);
    const std::size_t count = std::min(frames, m_capacityFrames - fill);
    // With capacity 8, written 14 and read 9, fill is 5 and 3 frames fit; start is 6, so 2 go to
    // the end and 1 to the front.
    const std::size_t start = written % m_capacityFrames;
    const std::size_t first = std::min(count, m_capacityFrames - start);
    std::copy_n(in, first * m_channels, m_samples.begin() + start * m_channels);
    std::copy_n(in + first * m_channels, (count - first) * m_channels, m_samples.begin());
    m_written.store(written + count, std::memory_order_release);
    return count;
}

std::size_t SampleRing::read(float* out, std::size_t frames) {
    const std::size_t read = m_read.load(std::memory_order_relaxed);
    const std::size_t fill = m_written.load(std::memory_order_acquire) - read;
    const std::size_t count = std::min(frames, fill);
    const std::size_t start = read % m_capacityFrames;
    const std::size_t first = std::min(count, m_capacityFrames - start);
    std::copy_n(m_samples.begin() + start * m_channels, first * m_channels, out);
    std::copy_n(m_samples.begin(), (count - first) * m_channels, out + first * m_channels);
    m_read.store(read + count, std::memory_order_release);
    return count;
}

void SampleRing::discardWritten() {
    m_discardedUpTo.store(m_written.load(std::memory_order_relaxed), std::memory_order_release);
}

bool SampleRing::skipDiscarded() {
    const std::size_t upTo = m_discardedUpTo.load(std::memory_order_acquire);
    // A mark that the reader has already reached is ignored, so m_read never moves back.
    if (upTo <= m_read.load(std::memory_order_relaxed)) {
        return false;
    }
    m_read.store(upTo, std::memory_order_release);
    return true;
}
