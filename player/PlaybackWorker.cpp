#include "PlaybackWorker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "ThreadName.h"

#include "player/decode/AudioStream.h"

namespace {

// Leading audio below -60 dBFS is encoder padding or a silent lead-in: skip at most 10 s of it.
constexpr float kAudibleLevel = 0.001F;
constexpr int kMaxSkippedSilenceSec = 10;
// How far the ring reaches ahead of the output: about 40 ms, and never less than four of the
// sound card's periods.
constexpr int kRingDivisor = 25;
constexpr std::size_t kMinRingPeriods = 4;
constexpr std::size_t kDecodeFrames = 1152;
// Decoded input kept for stretching again: more than the stage and the ring hold at the fastest
// tempo.
constexpr int kRecentSec = 1;

// The first frame of `frames` that has a sample at or above the audible level, or `frames`.
std::size_t firstAudibleFrame(const float* samples, std::size_t frames, int channels) {
    const auto perFrame = static_cast<std::size_t>(channels);
    const float* end = samples + frames * perFrame;
    const float* hit =
        std::find_if(samples, end, [](float s) { return std::fabs(s) >= kAudibleLevel; });
    return static_cast<std::size_t>(hit - samples) / perFrame;
}

}  // namespace

PlaybackWorker::PlaybackWorker(bool matchLoudness)
    : m_matchLoudness(matchLoudness), m_thread([this] { run(); }) {}

PlaybackWorker::~PlaybackWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    wake();
    m_thread.join();
}

void PlaybackWorker::wake() {
    m_wake.notify_all();
    m_demand.fetch_add(1);
    m_demand.notify_all();
}

void PlaybackWorker::load(std::unique_ptr<AudioStream> clip) {
    std::unique_lock lock(m_mutex);
    stopWorkLocked(lock);
    const AudioFormat format = clip->format();
    m_clip = std::move(clip);
    m_level = m_matchLoudness ? std::make_unique<LoudnessStage>(format) : nullptr;
    if (m_level) {
        m_level->setTempo(m_tempo);
    }
    m_stage = std::make_unique<TempoStage>(format);
    m_stage->setTempo(m_tempo);
    const std::size_t cardPeriod = std::bit_ceil(static_cast<std::size_t>(format.sampleRate) / 100);
    m_ring = std::make_unique<SampleRing>(
        std::max(kMinRingPeriods * cardPeriod,
                 static_cast<std::size_t>(format.sampleRate / kRingDivisor)),
        format.channels);
    m_scratch.resize(
        std::max({m_ring->capacityFrames(), kDecodeFrames, m_level ? m_level->blockFrames() : 0}) *
        static_cast<std::size_t>(format.channels));
    m_recent =
        RecentSamples(static_cast<std::size_t>(format.sampleRate) * kRecentSec, format.channels);
    m_silenceLeftFrames = static_cast<std::size_t>(format.sampleRate) * kMaxSkippedSilenceSec;
    m_skippingSilence = true;
    m_inputEnded = false;
    m_stageFlushed = false;
    m_ended = false;
    m_drained.store(false);
}

void PlaybackWorker::unload() {
    std::unique_lock lock(m_mutex);
    stopWorkLocked(lock);
    m_ended = true;
    m_drained.store(true);
    m_clip.reset();
    m_level.reset();
    m_stage.reset();
    m_ring.reset();
}

void PlaybackWorker::stopWorkLocked(std::unique_lock<std::mutex>& lock) {
    m_running = false;
    m_idle.wait(lock, [this] { return !m_busy; });
}

void PlaybackWorker::setRunning(bool running) {
    {
        std::lock_guard lock(m_mutex);
        m_running = running;
    }
    // A worker that stops needs no wake-up: it looks at the orders before every step.
    if (running) {
        wake();
    }
}

void PlaybackWorker::setTempo(double tempo) {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_busy; });
    m_tempo = tempo;
    if (m_level) {
        m_level->setTempo(tempo);
    }
    if (!m_stage || tempo == m_stage->tempo()) {
        return;
    }
    restretchAhead(tempo);
    lock.unlock();
    wake();
}

void PlaybackWorker::restretchAhead(double tempo) {
    // Not heard yet: the ring and the stage's output, stretched at the old tempo from about
    // tempo times as many input frames, and the stage's input.
    const double oldTempo = m_stage->tempo();
    m_ring->discardWritten();
    const std::size_t aheadFrames =
        m_ring->capacityFrames() - m_ring->freeFrames() + m_stage->available();
    const std::size_t again =
        m_stage->unprocessed() +
        static_cast<std::size_t>(std::lround(static_cast<double>(aheadFrames) * oldTempo));
    m_stage->clear();
    m_stage->setTempo(tempo);
    m_recent.forLast(again,
                     [this](const float* in, std::size_t frames) { m_stage->put(in, frames); });
    if (m_stageFlushed) {
        m_stage->flush();
    }
    if (m_clip) {
        m_ended = false;
        m_drained.store(false);
    }
}

std::size_t PlaybackWorker::pull(float* out, std::size_t frames) noexcept {
    // The ring is only swapped while the output does not pull.
    if (!m_ring) {
        return 0;
    }
    const bool skipped = m_ring->skipDiscarded();
    std::size_t got = m_ring->read(out, frames);
    if (got < frames && !m_drained.load()) {
        // Flagged and read again under the lock that the worker takes after each write, so what
        // it writes is either read here or told.
        const std::lock_guard lock(m_refillMutex);
        m_outputWaits = true;
        got += m_ring->read(out + got * m_ring->channels(), frames - got);
    }
    if (got > 0 || skipped) {
        // Room in the ring: the worker tops it up. Waking it never blocks.
        m_demand.fetch_add(1);
        m_demand.notify_one();
    }
    return got;
}

void PlaybackWorker::setRefilledHandler(std::function<void()> handler) {
    const std::lock_guard lock(m_refillMutex);
    m_refilled = std::move(handler);
}

bool PlaybackWorker::outOfMemory() const noexcept {
    return m_outOfMemory.load();
}

bool PlaybackWorker::drained() const noexcept {
    // The ring is only swapped while the output does not ask.
    return m_drained.load() && (!m_ring || m_ring->freeFrames() == m_ring->capacityFrames());
}

void PlaybackWorker::run() {
    nameThisThread("tonlotto-play");
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_running || m_ended) {
            m_wake.wait(lock);
            continue;
        }
        m_busy = true;
        lock.unlock();
        bool worked = false;
        try {
            worked = fillOnce();
        } catch (const std::bad_alloc&) {
            // The clip ends here; the player tells at its next play.
            m_outOfMemory.store(true);
        }
        lock.lock();
        m_busy = false;
        if (m_outOfMemory.load()) {
            m_ended = true;
            m_drained.store(true);
        }
        m_idle.notify_all();
        if (!worked && m_running && !m_quit) {
            // The ring is full: asleep until the output takes from it or the orders change.
            const unsigned seen = m_demand.load();
            const bool full = m_ring->freeFrames() == 0;
            lock.unlock();
            if (full) {
                m_demand.wait(seen);
            }
            lock.lock();
        }
    }
}

bool PlaybackWorker::fillOnce() {
    if (m_stage->available() > 0) {
        const std::size_t space = m_ring->freeFrames();
        if (space > 0) {
            const std::size_t got = m_stage->receive(m_scratch.data(), space);
            m_ring->write(m_scratch.data(), got);
            if (got > 0) {
                const std::lock_guard lock(m_refillMutex);
                if (m_outputWaits && m_refilled) {
                    m_outputWaits = false;
                    m_refilled();
                }
            }
            return true;
        }
        // While the ring is full, the loudness stage's look-ahead grows to its full length.
        if (!m_inputEnded && m_level && m_level->wantsInput()) {
            decodeInto(kDecodeFrames);
            return true;
        }
        return false;
    }
    if (m_level && m_level->ready()) {
        levelInto();
        return true;
    }
    if (!m_inputEnded) {
        decodeInto(kDecodeFrames);
        return true;
    }
    if (!m_stageFlushed) {
        m_stage->flush();
        m_stageFlushed = true;
        return true;
    }
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_drained.store(true);
    return true;
}

void PlaybackWorker::decodeInto(std::size_t frames) {
    const std::size_t got = m_clip->read(m_scratch.data(), frames);
    if (got == 0) {
        m_inputEnded = true;
        if (m_level) {
            m_level->end();
        }
        return;
    }
    std::size_t skip = 0;
    if (m_skippingSilence) {
        const int channels = m_clip->format().channels;
        skip = std::min(firstAudibleFrame(m_scratch.data(), got, channels), m_silenceLeftFrames);
        m_silenceLeftFrames -= skip;
        m_skippingSilence = skip == got && m_silenceLeftFrames > 0;
    }
    const auto channels = static_cast<std::size_t>(m_clip->format().channels);
    const float* audible = m_scratch.data() + skip * channels;
    if (m_level) {
        m_level->put(audible, got - skip);
    } else {
        m_stage->put(audible, got - skip);
        m_recent.append(audible, got - skip);
    }
}

void PlaybackWorker::levelInto() {
    const auto channels = static_cast<std::size_t>(m_clip->format().channels);
    const std::size_t got = m_level->receive(m_scratch.data(), m_scratch.size() / channels);
    m_stage->put(m_scratch.data(), got);
    m_recent.append(m_scratch.data(), got);
}
