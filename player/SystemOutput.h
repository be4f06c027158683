#pragma once

#include <memory>

#include "AudioOutput.h"

// The game's sound: the sound server (PulseOutput) when one answers, otherwise the sound card
// through SDL (SdlOutput). Each new clip asks the server first (a refused connection costs next
// to nothing), so a server that comes up late or back after a crash is heard from the next clip
// on. A server that is there but does not answer in time is not left for the card, whose own
// connection to it would hang. A driver asked of SDL by name (SDL_AUDIODRIVER, as the tests do
// with "dummy" and "disk") goes to SDL straight away.
std::unique_ptr<AudioOutput> makeSystemOutput();
