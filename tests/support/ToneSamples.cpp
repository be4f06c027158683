/*
 * Fills the silent lead-in with zeros, then appends the tone frame by frame, repeating one value
 * across the channels.
 */
#include "ToneSamples.h"

#include <cmath>
#include <cstddef>
#include <numbers>

std::vector<float> toneSamples(const ToneShape& tone) {
    // The casts drop a partial frame: 0.5 s at 11025 Hz gives 5512.
    const auto leadFrames = static_cast<std::size_t>(tone.leadingSilenceSec * tone.sampleRate);
    const auto toneFrames = static_cast<std::size_t>(tone.seconds * tone.sampleRate);
    const auto channels = static_cast<std::size_t>(tone.channels);
    std::vector<float> samples(leadFrames * channels, 0.0F);
    samples.reserve((leadFrames + toneFrames) * channels);
    double phase = 0.0;
    for (std::size_t i = 0; i < toneFrames; ++i) {
        const bool second = tone.secondHz > 0.0 && i >= toneFrames / 2;
        // Adding up the phase keeps the wave unbroken where the pitch changes.
        phase += 2.0 * std::numbers::pi * (second ? tone.secondHz : tone.hz) / tone.sampleRate;
        samples.insert(samples.end(), channels, static_cast<float>(0.5 * std::sin(phase)));
    }
    return samples;
}
