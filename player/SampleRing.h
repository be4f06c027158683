#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

// A lock-free ring of interleaved float frames for one writer thread and one reader thread.
class SampleRing {
public:
    SampleRing(std::size_t capacityFrames, int channels);
    std::size_t channels() const { return m_channels; }

    std::size_t capacityFrames() const { return m_capacityFrames; }
    std::size_t freeFrames() const;

    // Writer side: copies as many of `frames` as fit and returns how many that was.
    std::size_t write(const float* in, std::size_t frames);
    // Writer side: nothing written so far is to be read any more. Its room comes free once the
    // reader has skipped it.
    void discardWritten();
    // Reader side: copies up to `frames` and returns how many there were.
    std::size_t read(float* out, std::size_t frames);
    // Reader side: skips what the writer discarded; true when there was any.
    bool skipDiscarded();

private:
    std::size_t m_capacityFrames;
    std::size_t m_channels;
    std::vector<float> m_samples;
    // Frame counters that only grow; their difference is the fill.
    std::atomic<std::size_t> m_written{0};
    std::atomic<std::size_t> m_read{0};
    // The reader skips up to here.
    std::atomic<std::size_t> m_discardedUpTo{0};
};
