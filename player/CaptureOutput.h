#pragma once

#include <cstddef>
#include <vector>

#include "AudioOutput.h"

// An output for tests: it pulls audio like a sound card, `pace` times faster than real time, and
// records every frame the player handed over (silence it pads with is not recorded).
class CaptureOutput final : public AudioOutput {
public:
    struct Recording {
        int sampleRate = 0;
        int channels = 0;
        std::vector<float> samples;  // interleaved
    };

    explicit CaptureOutput(double pace = 1.0);
    ~CaptureOutput() override;

    Recording recording() const;
    std::size_t framesRecorded() const;
    void clearRecording();

private:
    double m_pace;
    Recording m_recording;
};
