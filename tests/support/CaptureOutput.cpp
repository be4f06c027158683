/*
 * Stands in for a sound card: a thread pulls fixed periods from the opened source at a chosen pace
 * and appends them to a recording that tests read or wait on. open() comes first, then
 * setPaused(false) starts the thread. One mutex guards the shared state, and one condition
 * variable signals both new frames and a pause.
 */
#include "CaptureOutput.h"

#include <algorithm>

#include "player/ThreadName.h"
#include "player/output/AudioSource.h"

namespace {

// Pulled as a card with a 512-frame period would pull.
constexpr std::size_t kPeriodFrames = 512;

}  // namespace

CaptureOutput::CaptureOutput(double pace) : m_pace(pace) {}

CaptureOutput::~CaptureOutput() {
    // Joins a running thread, since destroying a joinable std::thread terminates the program.
    setPaused(true);
}

void CaptureOutput::open(const AudioFormat& format, AudioSource& source) {
    // Must precede the lock, because setPaused() takes the same non-recursive mutex. Once it
    // returns, no pull uses the old source or m_period.
    setPaused(true);
    std::lock_guard lock(m_mutex);
    m_source = &source;
    ++m_opens;
    m_recording.sampleRate = format.sampleRate;
    m_recording.channels = format.channels;
    m_period.resize(kPeriodFrames * static_cast<std::size_t>(format.channels));
}

// Like a card that is closed while nothing plays, the pulling thread runs only while resumed.
void CaptureOutput::setPaused(bool paused) {
    {
        std::lock_guard lock(m_mutex);
        // Before open() there is no source to pull from, so the call changes nothing.
        if (m_source == nullptr || paused == m_paused) {
            return;
        }
        m_paused = paused;
    }
    m_changed.notify_all();
    if (paused) {
        // Joined with the mutex released, as run() must retake it to see m_paused and leave.
        m_thread.join();
    } else {
        m_thread = std::thread([this] { run(); });
    }
}

CaptureOutput::Recording CaptureOutput::recording() const {
    std::lock_guard lock(m_mutex);
    return m_recording;
}

std::size_t CaptureOutput::framesRecorded() const {
    std::lock_guard lock(m_mutex);
    return m_recording.channels == 0
               ? 0
               : m_recording.samples.size() / static_cast<std::size_t>(m_recording.channels);
}

void CaptureOutput::clearRecording() {
    std::lock_guard lock(m_mutex);
    m_recording.samples.clear();
    m_firstFrameTime.reset();
}

std::optional<std::chrono::steady_clock::time_point> CaptureOutput::firstFrameTime() const {
    std::lock_guard lock(m_mutex);
    return m_firstFrameTime;
}

bool CaptureOutput::waitForFrames(std::size_t frames, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        // Without the channel check, 0 >= 0 would count as success before open().
        return m_recording.channels != 0 &&
               m_recording.samples.size() >=
                   frames * static_cast<std::size_t>(m_recording.channels);
    });
}

int CaptureOutput::opens() const {
    std::lock_guard lock(m_mutex);
    return m_opens;
}

void CaptureOutput::run() {
    nameThisThread("tonlotto-out");
    std::unique_lock lock(m_mutex);
    auto due = std::chrono::steady_clock::now();
    while (!m_paused) {
        // The pull runs under the lock, so setPaused(true) returning means no pull is running.
        const std::size_t got = m_source->pull(m_period.data(), kPeriodFrames);
        if (got > 0) {
            if (!m_firstFrameTime) {
                m_firstFrameTime = std::chrono::steady_clock::now();
            }
            const auto count = got * static_cast<std::size_t>(m_recording.channels);
            m_recording.samples.insert(m_recording.samples.end(), m_period.begin(),
                                       m_period.begin() + static_cast<std::ptrdiff_t>(count));
            m_changed.notify_all();
        }
        // Advances from the previous due time, not from now, so delays don't add up. At 48000 Hz
        // and pace 2, a step is 512 / 48000 / 2, about 5.3 ms.
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(kPeriodFrames) /
                                          m_recording.sampleRate / m_pace));
        // Releases the mutex while waiting, which lets readers in between pulls; a pause ends the
        // wait early.
        m_changed.wait_until(lock, due, [this] { return m_paused; });
    }
}
