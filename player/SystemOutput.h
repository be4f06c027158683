#pragma once

#include <memory>

#include "AudioOutput.h"

// The game's sound: the sound server (PulseOutput) when one answers at the first play, otherwise
// the sound card through SDL (SdlOutput). A server that is there but does not answer in time is
// asked again at the next play, not left for the card. Once chosen, the server stays: after it
// went away, each play connects to it again. A driver asked of SDL by name (SDL_AUDIODRIVER, as the
// tests do with "dummy" and "disk") goes to SDL straight away.
std::unique_ptr<AudioOutput> makeSystemOutput();
