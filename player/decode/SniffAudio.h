#pragma once

#include <cstdio>
#include <string>

#include "AudioContainer.h"

// Looks at the file's first bytes past any ID3v2 tags, from its current position on; the
// position is left anywhere. A file libavformat recognises as nothing or as MPEG audio counts as
// MPEG audio, which its decoder then proves or refuses; so does one that cannot be read.
SniffedAudio sniffAudio(std::FILE* file);
SniffedAudio sniffAudio(const std::string& path);
