#pragma once

// The shape of the samples handed to an output: always 32-bit float, interleaved.
struct AudioFormat {
    // The tempo stage stretches up to 192 kHz; below 1 kHz no file holds a song.
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 192000;

    int sampleRate = 0;
    int channels = 0;

    bool operator==(const AudioFormat&) const = default;
};
