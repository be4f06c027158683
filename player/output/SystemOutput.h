#pragma once

#include <memory>
#include <string>

#include "AudioOutput.h"

// The game's sound: the sound server (PulseOutput) when one answers, otherwise the sound card
// through SDL (SdlOutput), tried in that order by chooseOutput(). Each new clip asks the server
// first (a refused connection costs next to nothing), so a server that comes up late or back
// after a crash is heard from the next clip on. A server that is there but does not answer in
// time is not left for the card, whose own connection to it would hang.
std::unique_ptr<AudioOutput> makeSystemOutput();

// The output the environment asks for by name: "SDL" when SDL_AUDIODRIVER names a driver of SDL
// (as the tests do with "dummy" and "disk"), so that SDL plays straight away; empty otherwise.
std::string outputForcedByEnvironment();
