#pragma once

// The shape of the samples handed to an output: always 32-bit float, interleaved.
struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;

    bool operator==(const AudioFormat&) const = default;
};
