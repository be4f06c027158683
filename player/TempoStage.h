#pragma once

#include <cstddef>
#include <memory>

#include "AudioFormat.h"

namespace soundtouch {
class SoundTouch;
}

// Changes the tempo of a stream and keeps its pitch (SoundTouch). Tempo changes glide in over
// the stage's short processing window, so switching does not click.
class TempoStage {
public:
    explicit TempoStage(const AudioFormat& format);
    ~TempoStage();
    TempoStage(const TempoStage&) = delete;
    TempoStage& operator=(const TempoStage&) = delete;

    void setTempo(double tempo);
    double tempo() const { return m_tempo; }

    void put(const float* in, std::size_t frames);
    // Pushes out what is still inside once the input has ended.
    void flush();
    std::size_t available() const;
    std::size_t receive(float* out, std::size_t frames);
    // Input frames put but not yet turned into output.
    std::size_t unprocessed() const;
    // Drops all input and output held; the next put starts afresh.
    void clear();

private:
    std::unique_ptr<soundtouch::SoundTouch> m_touch;
    double m_tempo = 1.0;
};
