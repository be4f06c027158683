#pragma once

#include <memory>
#include <string>

#include "AudioStream.h"

// Opens the file with the decoder its content asks for, whatever its name says: MPEG audio
// through libmpg123, every other format libavformat recognises through FFmpeg. Throws
// std::runtime_error when the file is missing, unreadable or not playable, MissingDecoders
// when libmpg123 refuses it and FFmpeg's module, which would know its format,
// cannot be loaded.
std::unique_ptr<AudioStream> openAudioStream(const std::string& path);
