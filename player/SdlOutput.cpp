#include "SdlOutput.h"

// Placeholder until the player layer lands.
std::unique_ptr<AudioOutput> makeSdlOutput() {
    return std::make_unique<AudioOutput>();
}
