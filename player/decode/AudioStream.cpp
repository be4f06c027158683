/*
 * Turns the uneven stretches a decoder gives into reads of any size. Samples pass from
 * decodeNext() into m_held, move on to m_ready one stretch later, and are copied out by read(). A
 * decoder calls probe() before the first read(), since it sets the format whose channel count the
 * frame arithmetic divides by.
 */
#include "AudioStream.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

std::size_t AudioStream::read(float* out, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(m_format.channels);
    std::size_t filled = 0;
    while (filled < frames) {
        if (readyFrames() == 0) {
            if (m_ended) {
                break;
            }
            // May add nothing: the first stretch is only held, so the loop looks again.
            decodeAhead();
            continue;
        }
        const std::size_t count = std::min(frames - filled, readyFrames());
        std::copy_n(m_ready.begin() + static_cast<std::ptrdiff_t>(m_readyOffset), count * channels,
                    out + filled * channels);
        // Counts samples, not frames: 100 stereo frames advance it by 200.
        m_readyOffset += count * channels;
        filled += count;
    }
    return filled;
}

std::size_t AudioStream::readyFrames() const {
    return (m_ready.size() - m_readyOffset) / static_cast<std::size_t>(m_format.channels);
}

void AudioStream::decodeAhead() {
    m_ready.erase(m_ready.begin(), m_ready.begin() + static_cast<std::ptrdiff_t>(m_readyOffset));
    m_readyOffset = 0;
    std::vector<float> next;
    const Decoded decoded = decodeNext(next);
    // Damage must empty m_held before the insert below. After stretches A and B, damage leaves A
    // ready and drops B, while a plain end still plays both.
    if (decoded == Decoded::Damage) {
        m_damaged = true;
        m_held.clear();
    }
    m_ready.insert(m_ready.end(), m_held.begin(), m_held.end());
    m_held = std::move(next);
    m_ended = decoded != Decoded::Audio;
    if (m_ended) {
        m_held.clear();
    }
}

bool AudioStream::probe(const AudioFormat& format, std::size_t frames) {
    m_format = format;
    while (!m_ended && readyFrames() < frames) {
        decodeAhead();
    }
    // Damage met while probing refuses the file even if frames are ready.
    return !m_damaged && readyFrames() > 0;
}

std::runtime_error AudioStream::notPlayable(const std::string& path, const std::string& why) {
    return std::runtime_error("Die Datei " + path + " lässt sich nicht abspielen (" + why + ").");
}

void AudioStream::checkSampleRate(const std::string& path, long rate) {
    if (rate < AudioFormat::kMinSampleRate || rate > AudioFormat::kMaxSampleRate) {
        throw notPlayable(path,
                          "Abtastrate " + std::to_string(rate) + " Hz wird nicht unterstützt");
    }
}

void AudioStream::mixToMono(const float* frames, std::size_t count, int channels, float* out) {
    const auto wide = static_cast<std::size_t>(channels);
    for (std::size_t f = 0; f < count; ++f) {
        const float* frame = frames + f * wide;
        out[f] = std::accumulate(frame, frame + wide, 0.0F) / static_cast<float>(channels);
    }
}
