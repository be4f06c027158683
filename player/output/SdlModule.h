#pragma once

#include <memory>

#include "AudioOutput.h"

// What the game takes from SDL, built as a module of its own: SDL and the libraries it brings
// cost start-up, and the sound card is only the fallback behind the sound server.
struct SdlModule {
    std::unique_ptr<AudioOutput> (*makeOutput)();
};

// The module's one entry point.
extern "C" const SdlModule* tonlottoSdlModule();
#define TONLOTTO_SDL_ENTRY "tonlottoSdlModule"
