#pragma once

#include <filesystem>
#include <string>

#include "tests/support/ToneSamples.h"

// Songs in the other formats a player may hold under an .mp3 name, encoded at test time with the
// ffmpeg program. AdtsAac is AAC without a container, as some download sites serve it; ChainedOgg
// is two Ogg Vorbis streams one after the other, the tone's first half in its own rate and
// channels, the second half at 48 kHz mono.
enum class SoundFileKind {
    Wav,
    Flac,
    OggVorbis,
    OggOpus,
    AacM4a,
    AdtsAac,
    AlacM4a,
    Wma,
    ChainedOgg,
    Aiff,
    WavPack
};

// Where artist and title go: into the kind's own tags (for ADTS the ID3v2 tag ffmpeg writes
// ahead, for AIFF its ID3 chunk, for WavPack an APE tag at its end), or into an ID3v2 tag ahead of
// the audio, as a tagger that goes by the .mp3 name leaves it.
enum class TagPlace { OwnTags, Id3v2Ahead };

// Writes the tone as `kind` into dir/name with artist and title (UTF-8, empty for none) and
// returns the full path. Opus takes only 8, 12, 16, 24 and 48 kHz, WMA up to 48 kHz.
std::filesystem::path makeToneSoundFile(const std::filesystem::path& dir, const std::string& name,
                                        SoundFileKind kind, const ToneShape& tone = {},
                                        const std::string& artist = {},
                                        const std::string& title = {},
                                        TagPlace place = TagPlace::OwnTags);
