/*
 * Pairs each output's name with a factory, so chooseOutput() gets the candidates unbuilt, along
 * with any name the environment forces.
 */
#include "SystemOutput.h"

#include <cstdlib>
#include <vector>

#include "OutputChoice.h"
#include "PulseOutput.h"
#include "SdlOutput.h"

std::unique_ptr<AudioOutput> makeSystemOutput() {
    const std::vector<OutputBackend> backends{
        {"PulseAudio", [] { return std::make_unique<PulseOutput>(); }},
        {"SDL", &makeSdlOutput},
    };
    return chooseOutput(backends, outputForcedByEnvironment());
}

std::string outputForcedByEnvironment() {
    // Only presence counts: SDL_AUDIODRIVER set to an empty string still gives "SDL".
    return std::getenv("SDL_AUDIODRIVER") != nullptr ? "SDL" : "";
}
