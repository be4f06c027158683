#pragma once
// (being written)
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};
