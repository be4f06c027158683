#pragma once

#include <stdexcept>

#include "player/AudioFormat.h"

class AudioSource;

// An output that is there but does not answer (a sound server stopped or too busy): whatever
// stands behind it would hang the same way, so no other output is tried in its place.
class OutputNotAnswering final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the decoded samples go (a sound server, a sound card through SDL, or a capturing output in
// tests). The output pulls from its source on a thread of its own while it is resumed; while it is
// paused, no thread of the output runs or wakes.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Makes the output ready for a new clip in `format`, pulling from `source` once resumed, and
    // drops whatever it still holds of the clip before; it starts paused. Throws
    // std::runtime_error with the reason when no output can be opened, OutputNotAnswering when
    // the device is there but does not answer; a later open() tries again.
    virtual void open(const AudioFormat& format, AudioSource& source) = 0;

    // Stops or restarts pulling. Once setPaused(true) returns, the source is not called again
    // until the output is resumed. A resumed output goes on with what it held when paused.
    // Resuming may have to open the device again and throws std::runtime_error when it cannot.
    virtual void setPaused(bool paused) = 0;

    // Drops what the output holds ahead of what is sounding, so that a change of the source (a
    // new tempo) is heard at once; the source goes on from where it is. An output that holds
    // nothing ahead has nothing to do.
    virtual void discardAhead() {}

    // Gets ready, without waiting for the device, for clips that are likely in `format`, so that
    // the first open() finds the device ready. Never blocks and never throws: a device that is
    // not there is found out by open().
    virtual void prepare(const AudioFormat& /*format*/) {}

    // A clip is about to be resumed (the player pressed the button that starts one): wakes the
    // device silently, without pulling, so the clip sounds at once. Undone by itself when no
    // clip resumes soon. Never blocks and never throws.
    virtual void warmUp() {}
};
