#pragma once

#include <cstdint>
#include <string>

// What kind of file a song is, told by its content, never by its name: MPEG audio, or the
// container libavformat's probe recognised. Each kind with a tag reader of its own has its name
// here; Adts is AAC without a container, which carries no tags but an ID3v2 one ahead.
enum class AudioContainer {
    Mpeg,
    Mp4,
    Adts,
    Asf,
    Flac,
    Ogg,
    Wav,
    Aiff,
    Ape,
    WavPack,
    Musepack,
    Other
};

struct SniffedAudio {
    AudioContainer container = AudioContainer::Mpeg;
    // libavformat's name of the container; empty for MPEG audio.
    std::string demuxer;
    // Where the audio starts: the bytes before it are ID3v2 tags, 0 when there are none.
    std::int64_t audioStart = 0;
};
