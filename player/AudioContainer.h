#pragma once

#include <string>

// What kind of file a song is, told by its content, never by its name. Ogg that is not Opus is
// Vorbis or nothing the player plays.
enum class AudioContainer { Mpeg, Wav, Flac, OggOpus, OggVorbis };

// Looks at the file's first bytes, past any ID3v2 tags. A file that is no WAV, FLAC or Ogg file
// counts as MPEG audio, which its decoder then proves or refuses; so does one that cannot be read.
AudioContainer sniffAudioContainer(const std::string& path);
