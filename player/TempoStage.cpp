/*
 * Changes a stream's tempo by passing it through SoundTouch. Frames go in through put() and gather
 * inside until enough are there to process; receive() then takes the results out, and flush()
 * forces out the remainder when the input ends. Counts are in frames, whatever the number of
 * channels.
 */
#include "TempoStage.h"

#include <soundtouch/SoundTouch.h>

namespace {

// Shorter sequences than SoundTouch picks by itself, so that a tempo change reaches the
// output quickly; long enough for music to stay clean.
constexpr int kSequenceMs = 40;
constexpr int kSeekWindowMs = 15;
constexpr int kOverlapMs = 8;

}  // namespace

TempoStage::TempoStage(const AudioFormat& format)
    : m_touch(std::make_unique<soundtouch::SoundTouch>()) {
    // SoundTouch needs the rate and the channel count before it accepts samples.
    m_touch->setSampleRate(static_cast<unsigned>(format.sampleRate));
    m_touch->setChannels(static_cast<unsigned>(format.channels));
    m_touch->setSetting(SETTING_SEQUENCE_MS, kSequenceMs);
    m_touch->setSetting(SETTING_SEEKWINDOW_MS, kSeekWindowMs);
    m_touch->setSetting(SETTING_OVERLAP_MS, kOverlapMs);
    m_touch->setTempo(m_tempo);
}

TempoStage::~TempoStage() = default;

void TempoStage::setTempo(double tempo) {
    m_tempo = tempo;
    m_touch->setTempo(tempo);
}

void TempoStage::put(const float* in, std::size_t frames) {
    m_touch->putSamples(in, static_cast<unsigned>(frames));
}

void TempoStage::flush() {
    m_touch->flush();
}

std::size_t TempoStage::available() const {
    return m_touch->numSamples();
}

// Returns how many frames were ready, which may be fewer than asked for, or 0.
std::size_t TempoStage::receive(float* out, std::size_t frames) {
    return m_touch->receiveSamples(out, static_cast<unsigned>(frames));
}

std::size_t TempoStage::unprocessed() const {
    return m_touch->numUnprocessedSamples();
}

void TempoStage::clear() {
    m_touch->clear();
}
