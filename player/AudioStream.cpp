#include "AudioStream.h"

#include <algorithm>

#include "AudioContainer.h"
#include "Mp3Stream.h"
#include "SndfileStream.h"

std::size_t AudioStream::read(float* out, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(m_format.channels);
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
    m_firstSamples.resize(decode(m_firstSamples.data(), frames) * channels);
    return !m_firstSamples.empty();
}

std::unique_ptr<AudioStream> openAudioStream(const std::string& path) {
    const AudioContainer container = sniffAudioContainer(path);
    if (container == AudioContainer::Mpeg) {
        return std::make_unique<Mp3Stream>(path);
    }
    return std::make_unique<SndfileStream>(path, container);
}
