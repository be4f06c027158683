#pragma once

#include <stdexcept>

// The game lacks the decoders for a song's format: its module of FFmpeg's decoders is missing or
// damaged, so only MPEG audio plays until the game is installed whole. The text names the
// module and the song.
class MissingDecoders final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
