#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// MP3 files made at test time: sine tones of a given pitch, encoded with lame, tagged as asked.
struct ToneSpec {
    double hz = 440.0;
    double seconds = 2.0;
    double leadingSilenceSec = 0.0;
    int sampleRate = 44100;
    int channels = 2;
    double secondHz = 0.0;  // when set, the second half of the tone has this pitch
    bool vbr = false;
};

enum class TagKind { None, Id3v2, Id3v2Utf16, Id3v1, Ape };

struct TagSpec {
    std::string artist;  // UTF-8
    std::string title;   // UTF-8
    TagKind kind = TagKind::None;
    std::size_t extraId3v2Bytes =
        0;  // a private frame this big, for a large tag ahead of the audio
};

// Encodes the tone into dir/name (name is bytes: it may be any valid file name) and returns the
// full path. Identical tones are encoded once per test program and copied.
std::filesystem::path makeToneMp3(const std::filesystem::path& dir, const std::string& name,
                                  const ToneSpec& tone = {}, const TagSpec& tags = {});
