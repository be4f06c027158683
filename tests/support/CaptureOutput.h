#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "player/output/AudioOutput.h"

// An output for tests: it pulls audio like a sound card, `pace` times faster than real time, on a
// thread "tonlotto-out" that runs only while the output is resumed, and records every frame the
// player handed over (silence it pads with is not recorded).
class CaptureOutput final : public AudioOutput {
public:
    struct Recording {
        int sampleRate = 0;
        int channels = 0;
        std::vector<float> samples;  // interleaved
    };

    explicit CaptureOutput(double pace = 1.0);
    ~CaptureOutput() override;
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;

    void open(const AudioFormat& format, AudioSource& source) override;
    void setPaused(bool paused) override;

    Recording recording() const;
    std::size_t framesRecorded() const;
    void clearRecording();

    // When the first frame since the start or the last clearRecording() arrived.
    std::optional<std::chrono::steady_clock::time_point> firstFrameTime() const;
    // Waits until at least `frames` frames are recorded; false when `timeout` passed first.
    bool waitForFrames(std::size_t frames, std::chrono::milliseconds timeout) const;
    // How often open() was called; tests check that a player never played opens nothing.
    int opens() const;

private:
    void run();

    double m_pace;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    AudioSource* m_source = nullptr;
    bool m_paused = true;
    int m_opens = 0;
    Recording m_recording;
    std::optional<std::chrono::steady_clock::time_point> m_firstFrameTime;
    std::vector<float> m_period;
    std::thread m_thread;
};
