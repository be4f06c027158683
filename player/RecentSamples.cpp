/*
 * Keeps the newest frames of a stream in a fixed circular buffer. append() overwrites the oldest
 * frames and moves m_end, and last() turns m_end and m_keptFrames back into one or two spans.
 * Those spans point into the buffer itself, so a later append() can change what they show.
 */
#include "RecentSamples.h"

#include <algorithm>

RecentSamples::RecentSamples(std::size_t capacityFrames, int channels)
    : m_capacityFrames(capacityFrames),
      m_channels(static_cast<std::size_t>(channels)),
      m_samples(capacityFrames * m_channels) {}

void RecentSamples::append(const float* in, std::size_t frames) {
    if (m_capacityFrames == 0) {
        return;
    }
    // Of more than fit, only the newest count.
    if (frames > m_capacityFrames) {
        in += (frames - m_capacityFrames) * m_channels;
        frames = m_capacityFrames;
    }
    const std::size_t first = std::min(frames, m_capacityFrames - m_end);
    std::copy_n(in, first * m_channels, m_samples.begin() + m_end * m_channels);
    std::copy_n(in + first * m_channels, (frames - first) * m_channels, m_samples.begin());
    m_end = (m_end + frames) % m_capacityFrames;
    m_keptFrames = std::min(m_keptFrames + frames, m_capacityFrames);
}

std::array<std::span<const float>, 2> RecentSamples::last(std::size_t frames) const {
    frames = std::min(frames, m_keptFrames);
    const std::span<const float> all(m_samples);
    if (frames <= m_end) {
        return {all.subspan((m_end - frames) * m_channels, frames * m_channels), {}};
    }
    // More frames than m_end means the stretch wraps: with capacity 10, m_end 3 and 5 frames
    // wanted, older is 2, giving frames 8 and 9, then 0 to 2.
    const std::size_t older = frames - m_end;
    return {all.subspan((m_capacityFrames - older) * m_channels, older * m_channels),
            all.first(m_end * m_channels)};
}
