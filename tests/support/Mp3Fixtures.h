#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/ToneSamples.h"

// MP3 files made at test time: sine tones of a given pitch, encoded with lame, tagged as asked.
enum class TagKind { None, Id3v2, Id3v2Utf16, Id3v1, Ape };

struct TagContent {
    std::string artist;  // UTF-8
    std::string title;   // UTF-8
    TagKind kind = TagKind::None;
    std::size_t extraId3v2Bytes =
        0;  // a private frame this big, for a large tag ahead of the audio
};

// Encodes the tone into dir/name (name is bytes: it may be any valid file name) and returns the
// full path. Identical tones are encoded once per test program and copied.
std::filesystem::path makeToneMp3(const std::filesystem::path& dir, const std::string& name,
                                  const ToneShape& tone = {}, const TagContent& tags = {});

// The tone as plain MP3 audio behind an ID3v2.3 tag of `frames` TXXX frames and then a title frame
// (Latin-1), each TXXX frame with a description of its own.
std::filesystem::path makeManyFramesMp3(const std::filesystem::path& dir, const std::string& name,
                                        std::size_t frames, const ToneShape& tone,
                                        const std::string& title);
