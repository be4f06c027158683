#pragma once

#include <memory>

#include "AudioOutput.h"

// The sound card, through SDL2.
std::unique_ptr<AudioOutput> makeSdlOutput();
