#include "OpenAudioStream.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "AudioContainer.h"
#include "AudioStream.h"
#include "FfmpegModule.h"
#include "Mp3Stream.h"
#include "SniffAudio.h"
#include "SongFile.h"

std::unique_ptr<AudioStream> openAudioStream(const std::string& path) {
    AudioStream::File file(openSongFile(path));
    if (!file) {
        const int error = errno;
        throwIfNoSongOpens(error, path);
        throw AudioStream::notPlayable(path, std::strerror(error));
    }
    const SniffedAudio audio = sniffAudio(file.get());
    if (audio.container == AudioContainer::Mpeg) {
        return std::make_unique<Mp3Stream>(path, std::move(file));
    }
    const FfmpegModule* ffmpeg = nullptr;
    try {
        ffmpeg = &ffmpegModule();
    } catch (const std::runtime_error& failure) {
        throw AudioStream::notPlayable(path, failure.what());
    }
    return ffmpeg->open(path, std::move(file), audio);
}
