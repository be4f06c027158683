/*
 * Decodes a song through libsndfile, which reads it by way of callbacks that show only the part
 * from the audio's start on. The constructor opens the file, measures that part, lets libsndfile
 * open it and compares the kind found with the one expected. decode() then reads straight into the
 * caller's buffer, or through m_wideFrames when there are more than two channels to mix down.
 */
#include "SndfileStream.h"

#include <algorithm>

#include <sndfile.h>

#include "SongFile.h"

namespace {

bool isKind(int format, AudioContainer container) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
            return container == AudioContainer::Wav;
        case SF_FORMAT_FLAC:
            return container == AudioContainer::Flac;
        // The Ogg container alone is not enough: Ogg holding a codec other than Opus is refused.
        case SF_FORMAT_OGG:
            return container == AudioContainer::OggOpus &&
                   (format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
        default:
            return false;
    }
}

using Source = SndfileStream::Source;

sf_count_t sourceLength(void* data) {
    return static_cast<Source*>(data)->length;
}

sf_count_t seekSource(sf_count_t offset, int whence, void* data) {
    auto* source = static_cast<Source*>(data);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        // ftell counts from the start of the file, target from the start of the audio: with start
        // 100, the handle at 150 and offset 10, target is 60 and the seek goes to 160.
        target += std::ftell(source->file) - source->start;
    } else if (whence == SEEK_END) {
        target += source->length;
    }
    if (target < 0 || std::fseek(source->file, source->start + target, SEEK_SET) != 0) {
        return -1;
    }
    return target;
}

sf_count_t readSource(void* out, sf_count_t bytes, void* data) {
    const auto* source = static_cast<Source*>(data);
    return static_cast<sf_count_t>(
        std::fread(out, 1, static_cast<std::size_t>(bytes), source->file));
}

sf_count_t tellSource(void* data) {
    const auto* source = static_cast<Source*>(data);
    return std::ftell(source->file) - source->start;
}

}  // namespace

void SndfileStream::Closer::operator()(sf_private_tag* file) const {
    sf_close(file);
}

SndfileStream::SndfileStream(const std::string& path, const SniffedAudio& audio)
    : m_handle(openSongFile(path)) {
    if (!m_handle || std::fseek(m_handle.get(), 0, SEEK_END) != 0) {
        throw notPlayable(path, "Datei nicht lesbar");
    }
    m_source = {m_handle.get(), audio.audioStart, std::ftell(m_handle.get()) - audio.audioStart};
    // Measuring left the handle at the end, so it goes back to the audio's start; a negative
    // length, as when that start lies past the end, is refused.
    if (m_source.length < 0 || std::fseek(m_handle.get(), audio.audioStart, SEEK_SET) != 0) {
        throw notPlayable(path, "Datei nicht lesbar");
    }
    // Read only: libsndfile needs no write call, and it keeps a copy of the table.
    SF_VIRTUAL_IO io{sourceLength, seekSource, readSource, nullptr, tellSource};
    SF_INFO info{};
    // libsndfile keeps the address of m_source and hands it to the callbacks on later reads, so
    // m_source must stay in place while m_file is open.
    m_file.reset(sf_open_virtual(&io, SFM_READ, &info, &m_source));
    if (!m_file) {
        throw notPlayable(path, sf_strerror(nullptr));
    }
    if (!isKind(info.format, audio.container)) {
        throw notPlayable(path, "unbekanntes Format");
    }
    checkSampleRate(path, info.samplerate);
    // Scaled like libmpg123's float output, full scale at 1.0, also for integer sources.
    sf_command(m_file.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    m_fileChannels = info.channels;
    const bool mixed = info.channels > 2;
    if (mixed) {
        // Stays empty for one or two channels, which decode() takes as the sign to read without
        // mixing.
        m_wideFrames.resize(kProbeFrames * static_cast<std::size_t>(info.channels));
    }
    if (!probe({info.samplerate, mixed ? 1 : info.channels}, kProbeFrames)) {
        throw notPlayable(path, "keine Audiodaten");
    }
}

std::size_t SndfileStream::decode(float* out, std::size_t frames) {
    if (m_wideFrames.empty()) {
        return static_cast<std::size_t>(
            sf_readf_float(m_file.get(), out, static_cast<sf_count_t>(frames)));
    }
    const auto wide = static_cast<std::size_t>(m_fileChannels);
    // A mixed read yields at most as many frames as m_wideFrames holds, so a short count here need
    // not mean the end.
    frames = std::min(frames, m_wideFrames.size() / wide);
    const auto got = static_cast<std::size_t>(
        sf_readf_float(m_file.get(), m_wideFrames.data(), static_cast<sf_count_t>(frames)));
    mixToMono(m_wideFrames.data(), got, m_fileChannels, out);
    return got;
}
