#include "VorbisStream.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include <vorbis/vorbisfile.h>

#include "SongFile.h"

namespace {

float mixedFrame(float* const* planes, int channels, std::size_t frame) {
    float sum = 0.0F;
    for (int c = 0; c < channels; ++c) {
        sum += planes[c][frame];
    }
    return sum / static_cast<float>(channels);
}

}  // namespace

// Clearing twice is harmless: ov_clear leaves the struct zeroed.
void VorbisStream::Closer::operator()(OggVorbis_File* file) const {
    ov_clear(file);
    delete file;
}

// Opened without seeking: the seeking open walks every link of a chained file first and leaks
// the headers of a damaged later link; played front to back, the song needs no seeking.
VorbisStream::VorbisStream(const std::string& path) : m_file(new OggVorbis_File{}) {
    std::FILE* file = openSongFile(path);
    if (file == nullptr) {
        throw notPlayable(path, "Datei nicht lesbar");
    }
    // On success the stream owns the file and closes it in ov_clear.
    if (ov_open_callbacks(file, m_file.get(), nullptr, 0, OV_CALLBACKS_STREAMONLY) != 0) {
        std::fclose(file);
        throw notPlayable(path, "keine gültigen Ogg-Vorbis-Daten");
    }
    const vorbis_info* info = ov_info(m_file.get(), -1);
    checkSampleRate(path, info->rate);
    m_fileChannels = info->channels;
    const int channels = m_fileChannels > 2 ? 1 : m_fileChannels;
    if (!probe({static_cast<int>(info->rate), channels}, kProbeFrames)) {
        throw notPlayable(path, "keine Audiodaten");
    }
}

std::size_t VorbisStream::decode(float* out, std::size_t frames) {
    std::size_t filled = 0;
    const auto channels = static_cast<std::size_t>(format().channels);
    while (!m_ended && filled < frames) {
        float** planes = nullptr;
        int link = 0;
        const int wanted = static_cast<int>(std::min<std::size_t>(frames - filled, INT_MAX));
        const long got = ov_read_float(m_file.get(), &planes, wanted, &link);
        if (got == OV_HOLE) {
            continue;
        }
        const vorbis_info* info = got > 0 ? ov_info(m_file.get(), link) : nullptr;
        if (info == nullptr || info->channels != m_fileChannels ||
            info->rate != format().sampleRate) {
            m_ended = true;
            break;
        }
        const auto count = static_cast<std::size_t>(got);
        float* target = out + filled * channels;
        for (std::size_t f = 0; f < count; ++f) {
            if (m_fileChannels > 2) {
                target[f] = mixedFrame(planes, m_fileChannels, f);
                continue;
            }
            for (std::size_t c = 0; c < channels; ++c) {
                target[f * channels + c] = planes[c][f];
            }
        }
        filled += count;
    }
    return filled;
}
