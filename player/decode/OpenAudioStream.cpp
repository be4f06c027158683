#include "OpenAudioStream.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "AudioContainer.h"
#include "AudioStream.h"
#include "FfmpegModule.h"
#include "MissingDecoders.h"
#include "Mp3Stream.h"
#include "SniffAudio.h"
#include "SongFile.h"

namespace {

MissingDecoders missingDecoders(const std::string& path, const std::runtime_error& moduleFailure) {
    return MissingDecoders("Die Decoder für dieses Format fehlen: " +
                           std::string(moduleFailure.what()) + " (Datei " + path + ").");
}

// Without FFmpeg's module the probe recognises nothing, so a file libmpg123 refuses may be of any
// other format: then the missing decoders are the reason, not libmpg123's words.
std::unique_ptr<AudioStream> openMpeg(const std::string& path, AudioStream::File file) {
    try {
        return std::make_unique<Mp3Stream>(path, std::move(file));
    } catch (const std::runtime_error&) {
        try {
            ffmpegModule();
        } catch (const std::runtime_error& moduleFailure) {
            throw missingDecoders(path, moduleFailure);
        }
        throw;
    }
}

}  // namespace

std::unique_ptr<AudioStream> openAudioStream(const std::string& path) {
    AudioStream::File file(openSongFile(path));
    if (!file) {
        const int error = errno;
        throwIfNoSongOpens(error, path);
        throw AudioStream::notPlayable(path, std::strerror(error));
    }
    const SniffedAudio audio = sniffAudio(file.get());
    if (audio.container == AudioContainer::Mpeg) {
        return openMpeg(path, std::move(file));
    }
    const FfmpegModule* ffmpeg = nullptr;
    try {
        ffmpeg = &ffmpegModule();
    } catch (const std::runtime_error& moduleFailure) {
        throw missingDecoders(path, moduleFailure);
    }
    return ffmpeg->open(path, std::move(file), audio);
}
