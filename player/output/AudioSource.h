#pragma once

#include <cstddef>
#include <functional>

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

    // Called on the source's own thread when samples came after a pull() that got fewer than it
    // asked for while the source was not drained, so that an output waiting for them need not
    // ask again on a period. The handler must not block; an empty one is never called.
    virtual void setRefilledHandler(std::function<void()> handler) = 0;
};
