#pragma once

#include <filesystem>
#include <string>

#include "tests/support/ToneSamples.h"

// Songs in the other formats a player may hold under an .mp3 name, written at test time with
// libsndfile. FlacBehindId3v2 is a FLAC file with an ID3v2 tag ahead of it, as some taggers leave.
enum class SoundFileKind { Wav, Flac, FlacBehindId3v2, OggVorbis, OggOpus };

// Writes the tone as `kind` into dir/name with artist and title (UTF-8, empty for none) in the
// kind's own tags, and returns the full path. Opus takes only 8, 12, 16, 24 and 48 kHz.
std::filesystem::path makeToneSoundFile(const std::filesystem::path& dir, const std::string& name,
                                        SoundFileKind kind, const ToneSpec& tone = {},
                                        const std::string& artist = {},
                                        const std::string& title = {});
