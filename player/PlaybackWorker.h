#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "LoudnessStage.h"
#include "RecentSamples.h"
#include "SampleRing.h"
#include "TempoStage.h"

#include "player/output/AudioSource.h"

class AudioStream;

// Decodes, evens out the loudness of and time-stretches the loaded clip on a thread of its own, a
// little ahead of the output, into a small ring the output's callback only copies from. A tempo
// change stretches what is ahead of the output once more at the new tempo, from the decoded samples
// it came from, so the new tempo is heard at once and nothing of the song is lost or repeated. The
// thread sleeps until the output has taken from the ring or its orders change; it never wakes on a
// period.
class PlaybackWorker final : public AudioSource {
public:
    // Without matching the loudness, the clip plays as recorded; only the benchmark that weighs
    // the loudness stage's cost asks for that.
    explicit PlaybackWorker(bool matchLoudness = true);
    ~PlaybackWorker() override;
    PlaybackWorker(const PlaybackWorker&) = delete;
    PlaybackWorker& operator=(const PlaybackWorker&) = delete;

    // Only while the output does not pull. The clip starts at its first audible sample.
    void load(std::unique_ptr<AudioStream> clip);
    void unload();

    void setRunning(bool running);
    // Waits for the worker's step in progress (a short decode), so it takes effect at once.
    void setTempo(double tempo);

    // Memory ran out while the worker decoded: the clip ended there, and no later one plays.
    bool outOfMemory() const noexcept;

    std::size_t pull(float* out, std::size_t frames) noexcept override;
    bool drained() const noexcept override;
    void setRefilledHandler(std::function<void()> handler) override;

private:
    void run();
    // One step of work; false when there was nothing to do because the ring is full.
    bool fillOnce();
    void decodeInto(std::size_t frames);
    void levelInto();
    void stopWorkLocked(std::unique_lock<std::mutex>& lock);
    // With the lock held and the worker idle.
    void restretchAhead(double tempo);
    void wake();

    const bool m_matchLoudness;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_quit = false;
    bool m_running = false;
    bool m_busy = false;
    bool m_ended = true;

    // Touched by the worker while m_busy, otherwise under m_mutex.
    std::unique_ptr<AudioStream> m_clip;
    std::unique_ptr<LoudnessStage> m_level;
    std::unique_ptr<TempoStage> m_stage;
    std::unique_ptr<SampleRing> m_ring;
    std::vector<float> m_scratch;
    // The decoded input of the last stretch, for stretching it again.
    RecentSamples m_recent;
    std::size_t m_silenceLeftFrames = 0;
    bool m_skippingSilence = false;
    bool m_inputEnded = false;
    // The tempo stage has been given all of the clip and told to push out the rest.
    bool m_stageFlushed = false;

    double m_tempo = 1.0;
    // Bumped when the output took samples or the orders changed; the worker sleeps on it.
    std::atomic<unsigned> m_demand{0};
    // The clip has been decoded to its end (or none is loaded).
    std::atomic<bool> m_drained{true};
    std::atomic<bool> m_outOfMemory{false};
    // Under m_refillMutex, which is held only for a look at them: the output got fewer samples
    // than it asked for and waits to be told of more, and how it is told.
    std::mutex m_refillMutex;
    bool m_outputWaits = false;
    std::function<void()> m_refilled;
    std::thread m_thread;
};
