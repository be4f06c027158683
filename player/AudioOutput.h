#pragma once

// Where the decoded samples go (a sound card through SDL, or a capturing output in tests).
// Placeholder until the player layer lands.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};
