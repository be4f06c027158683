#pragma once

#include <memory>

#include "AudioOutput.h"

// The game's sound: the sound server (PulseOutput) when one answers at the first play, otherwise
// the sound card through SDL (SdlOutput). A driver asked of SDL by name (SDL_AUDIODRIVER, as the
// tests do with "dummy" and "disk") goes to SDL straight away.
std::unique_ptr<AudioOutput> makeSystemOutput();
