#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

// The last stretch of a stream of interleaved float frames, kept so that it can be processed
// again; older frames make room for newer ones.
class RecentSamples {
public:
    RecentSamples() = default;
    RecentSamples(std::size_t capacityFrames, int channels);

    void append(const float* in, std::size_t frames);
    // The last `frames` kept (at most all kept), oldest first, in up to two pieces.
    template <typename Use>
    void forLast(std::size_t frames, Use&& use) const {
        for (const std::span<const float> piece : last(frames)) {
            if (!piece.empty()) {
                use(piece.data(), piece.size() / m_channels);
            }
        }
    }

private:
    std::array<std::span<const float>, 2> last(std::size_t frames) const;

    std::size_t m_capacityFrames = 0;
    std::size_t m_channels = 1;
    std::vector<float> m_samples;
    std::size_t m_end = 0;  // the frame after the newest, as an index into the buffer
    std::size_t m_keptFrames = 0;
};
