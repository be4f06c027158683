#pragma once

#include <vector>

// A sine tone of a given pitch and length, for the sound fixtures made at test time.
struct ToneShape {
    double hz = 440.0;
    double seconds = 2.0;
    double leadingSilenceSec = 0.0;
    int sampleRate = 44100;
    int channels = 2;
    double secondHz = 0.0;    // when set, the second half of the tone has this pitch
    bool vbr = false;         // for MP3: variable bit rate
    bool freeFormat = false;  // for MP3: free format, frames of a size no header names
};

// The tone at half scale in every channel, interleaved, after its silent lead-in.
std::vector<float> toneSamples(const ToneShape& tone);
