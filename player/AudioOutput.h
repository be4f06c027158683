#pragma once

#include "AudioFormat.h"

class AudioSource;

// Where the decoded samples go (a sound card through SDL, or a capturing output in tests). The
// output pulls from its source on a thread of its own while it is resumed.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Makes the output ready for `format`, pulling from `source` once resumed; it starts paused.
    // Reopens when the format differs from the last one. Throws std::runtime_error with the
    // reason when no output can be opened.
    virtual void open(const AudioFormat& format, AudioSource& source) = 0;

    // Stops or restarts pulling. Once setPaused(true) returns, the source is not called again
    // until the output is resumed.
    virtual void setPaused(bool paused) = 0;
};
