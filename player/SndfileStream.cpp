#include "SndfileStream.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include <sndfile.h>

namespace {

// About 0.1 s at the usual rates; a file that decodes not even one frame of it is refused.
constexpr std::size_t kProbeFrames = 4096;

std::runtime_error notPlayable(const std::string& path, const std::string& why) {
    return std::runtime_error("Die Datei " + path + " lässt sich nicht abspielen (" + why + ").");
}

bool isKind(int format, AudioContainer container) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
            return container == AudioContainer::Wav;
        case SF_FORMAT_FLAC:
            return container == AudioContainer::Flac;
        case SF_FORMAT_OGG:
            return container == AudioContainer::Ogg;
        default:
            return false;
    }
}

}  // namespace

SndfileStream::SndfileStream(const std::string& path, AudioContainer container) {
    SF_INFO info{};
    m_file = sf_open(path.c_str(), SFM_READ, &info);
    if (m_file == nullptr) {
        throw notPlayable(path, sf_strerror(nullptr));
    }
    try {
        if (!isKind(info.format, container)) {
            throw notPlayable(path, "unbekanntes Format");
        }
        if (info.samplerate < AudioFormat::kMinSampleRate ||
            info.samplerate > AudioFormat::kMaxSampleRate) {
            throw notPlayable(path, "Abtastrate " + std::to_string(info.samplerate) +
                                        " Hz wird nicht unterstützt");
        }
        // Scaled like libmpg123's float output, full scale at 1.0, also for integer sources.
        sf_command(m_file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        m_fileChannels = info.channels;
        const int channels = info.channels > 2 ? 1 : info.channels;
        if (info.channels > 2) {
            m_wideFrames.resize(kProbeFrames * static_cast<std::size_t>(info.channels));
        }
        if (!probe({info.samplerate, channels}, kProbeFrames)) {
            throw notPlayable(path, "keine Audiodaten");
        }
    } catch (...) {
        sf_close(m_file);
        throw;
    }
}

SndfileStream::~SndfileStream() {
    sf_close(m_file);
}

std::size_t SndfileStream::decode(float* out, std::size_t frames) {
    if (m_wideFrames.empty()) {
        return static_cast<std::size_t>(
            sf_readf_float(m_file, out, static_cast<sf_count_t>(frames)));
    }
    const auto wide = static_cast<std::size_t>(m_fileChannels);
    frames = std::min(frames, m_wideFrames.size() / wide);
    const auto got = static_cast<std::size_t>(
        sf_readf_float(m_file, m_wideFrames.data(), static_cast<sf_count_t>(frames)));
    for (std::size_t f = 0; f < got; ++f) {
        const float* frame = m_wideFrames.data() + f * wide;
        out[f] = std::accumulate(frame, frame + wide, 0.0F) / static_cast<float>(wide);
    }
    return got;
}
