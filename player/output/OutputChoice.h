#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioOutput.h"

// One way to the sound, a row of the table that chooseOutput() tries.
struct OutputBackend {
    // How the environment asks for it.
    std::string name;
    std::function<std::unique_ptr<AudioOutput>()> make;
};

// An output over `backends`, tried in their order for every new clip: the clip plays on the
// first one that opens, and the one it played on before lets go of its device. One that throws
// OutputNotAnswering ends the search with that failure, since the backends after it would hang on
// the same device; when every one refuses, the failure joins their reasons with "; ". Only the
// first backend is got ready ahead (prepare(), warmUp()): the others open only when it refuses.
// When `forced` names a backend, that one alone is the output. `backends` holds at least one.
std::unique_ptr<AudioOutput> chooseOutput(const std::vector<OutputBackend>& backends,
                                          const std::string& forced);
