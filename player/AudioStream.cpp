/*
 * Chooses a decoder by a song's content and holds what the decoders share. probe() sets the format
 * and keeps the first decoded samples; read() hands those out before it calls decode(), so probed
 * audio is neither lost nor decoded twice. read() divides by the channel count, so probe() must
 * have run first.
 */
#include "AudioStream.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "AudioContainer.h"
#include "Mp3Stream.h"
#include "SndfileStream.h"
#include "VorbisStream.h"

std::size_t AudioStream::read(float* out, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(m_format.channels);
    // The offset counts samples, not frames: of 8192 stereo samples with 2000 handed out, 3096
    // frames are left. A request for 4000 gets just those, so a short count is not the end.
    const std::size_t firstLeft = (m_firstSamples.size() - m_firstOffset) / channels;
    if (firstLeft > 0) {
        const std::size_t count = std::min(frames, firstLeft);
        std::copy_n(m_firstSamples.begin() + static_cast<std::ptrdiff_t>(m_firstOffset),
                    count * channels, out);
        m_firstOffset += count * channels;
        return count;
    }
    return decode(out, frames);
}

bool AudioStream::probe(const AudioFormat& format, std::size_t frames) {
    m_format = format;
    const auto channels = static_cast<std::size_t>(format.channels);
    m_firstSamples.resize(frames * channels);
    // Cut to what decode() gave, or read() would hand out the unfilled rest as silence: 1000
    // stereo frames leave 2000 samples.
    m_firstSamples.resize(decode(m_firstSamples.data(), frames) * channels);
    return !m_firstSamples.empty();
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

// Dividing by the channel count keeps the range: six channels at 1.0 give 1.0, not 6.0.
void AudioStream::mixToMono(const float* frames, std::size_t count, int channels, float* out) {
    const auto wide = static_cast<std::size_t>(channels);
    for (std::size_t f = 0; f < count; ++f) {
        const float* frame = frames + f * wide;
        out[f] = std::accumulate(frame, frame + wide, 0.0F) / static_cast<float>(channels);
    }
}

// Ogg Vorbis goes to libvorbisfile: libsndfile 1.2 decodes it too, but leaks a few kilobytes
// with nearly every damaged Vorbis file it refuses.
std::unique_ptr<AudioStream> openAudioStream(const std::string& path) {
    const SniffedAudio audio = sniffAudio(path);
    switch (audio.container) {
        case AudioContainer::Mpeg:
            return std::make_unique<Mp3Stream>(path);
        case AudioContainer::OggVorbis:
            return std::make_unique<VorbisStream>(path);
        case AudioContainer::Wav:
        case AudioContainer::Flac:
        case AudioContainer::OggOpus:
            return std::make_unique<SndfileStream>(path, audio);
    }
    throw std::logic_error("unknown audio container");
}
