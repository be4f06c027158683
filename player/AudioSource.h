#pragma once

#include <cstddef>

// What an output pulls from, on the output's own thread.
class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Copies up to `frames` interleaved frames into `out` and returns how many it wrote; the
    // output pads the rest with silence. Must never block: it runs on the sound card's clock.
    virtual std::size_t pull(float* out, std::size_t frames) noexcept = 0;

    // True when pull() gives nothing more until the source is loaded again: an output that asks
    // again for samples it did not get can stop asking.
    virtual bool drained() const noexcept = 0;
};
