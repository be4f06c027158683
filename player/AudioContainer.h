#pragma once

#include <cstdint>
#include <string>

// What kind of file a song is, told by its content, never by its name. Ogg that is not Opus is
// Vorbis or nothing the player plays.
enum class AudioContainer { Mpeg, Wav, Flac, OggOpus, OggVorbis };

struct SniffedAudio {
    AudioContainer container = AudioContainer::Mpeg;
    // Where the audio starts: the bytes before it are ID3v2 tags, 0 when there are none.
    std::int64_t audioStart = 0;
};

// Looks at the file's first bytes, past any ID3v2 tags. A file that is no WAV, FLAC or Ogg file
// counts as MPEG audio, which its decoder then proves or refuses; so does one that cannot be read.
SniffedAudio sniffAudio(const std::string& path);
