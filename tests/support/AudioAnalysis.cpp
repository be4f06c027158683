/*
 * Measures recorded audio so that tests can check its loudness and pitch. Both measurements first
 * mix a stretch of interleaved frames down to mono, clipped to the end of the recording. The pitch
 * is the strongest bin of a windowed FFT, refined by its two neighbours, and is only sought once
 * the RMS level shows that there is sound. No state is kept between calls.
 */
#include "AudioAnalysis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

constexpr double kSilentRms = 1e-4;

std::vector<double> monoStretch(const CaptureOutput::Recording& recording, std::size_t firstFrame,
                                std::size_t count) {
    const std::size_t frames = frameCount(recording);
    std::vector<double> mono;
    if (firstFrame >= frames) {
        return mono;
    }
    // Subtracting avoids the overflow that firstFrame + count could hit with a huge count. Zero
    // channels make frames 0, so that case has already returned before the division below.
    count = std::min(count, frames - firstFrame);
    const auto channels = static_cast<std::size_t>(recording.channels);
    mono.reserve(count);
    for (std::size_t f = firstFrame; f < firstFrame + count; ++f) {
        double sum = 0.0;
        for (std::size_t c = 0; c < channels; ++c) {
            sum += recording.samples[f * channels + c];
        }
        mono.push_back(sum / static_cast<double>(channels));
    }
    return mono;
}

// Transforms in place and unscaled. The size must be a power of two, since the reordering and the
// doubling stages both halve it evenly.
void fft(std::vector<std::complex<double>>& data) {
    const std::size_t n = data.size();
    // Bit-reversed order, j counting up from its top bit: for n = 8, i = 1 gives j = 4 and i = 3
    // gives j = 6. Without i < j a second swap would undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(data[i], data[j]);
        }
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

}  // namespace

std::size_t frameCount(const CaptureOutput::Recording& recording) {
    return recording.channels == 0
               ? 0
               : recording.samples.size() / static_cast<std::size_t>(recording.channels);
}

double rmsLevel(const CaptureOutput::Recording& recording, std::size_t firstFrame,
                std::size_t count) {
    const std::vector<double> mono = monoStretch(recording, firstFrame, count);
    if (mono.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (double s : mono) {
        sum += s * s;
    }
    return std::sqrt(sum / static_cast<double>(mono.size()));
}

double dominantFrequencyHz(const CaptureOutput::Recording& recording, std::size_t firstFrame,
                           std::size_t count) {
    const std::vector<double> mono = monoStretch(recording, firstFrame, count);
    if (mono.size() < 4 || rmsLevel(recording, firstFrame, count) < kSilentRms) {
        return 0.0;
    }
    // Hann window, zero-padded to at least four times the stretch for a finer grid.
    const std::size_t n = std::bit_ceil(mono.size() * 4);
    // 1000 frames give n = 4096, so at 44100 Hz the bins lie about 10.8 Hz apart.
    std::vector<std::complex<double>> data(n);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                   static_cast<double>(mono.size() - 1));
        data[i] = mono[i] * window;
    }
    fft(data);
    // Bin 0 is left out so that a constant offset cannot win.
    std::size_t peak = 1;
    for (std::size_t k = 1; k < n / 2; ++k) {
        if (std::abs(data[k]) > std::abs(data[peak])) {
            peak = k;
        }
    }
    // Parabolic interpolation on the log magnitudes around the peak.
    double offset = 0.0;
    if (peak > 1 && peak + 1 < n / 2) {
        const double a = std::log(std::abs(data[peak - 1]) + 1e-12);
        const double b = std::log(std::abs(data[peak]) + 1e-12);
        const double c = std::log(std::abs(data[peak + 1]) + 1e-12);
        const double denominator = a - 2.0 * b + c;
        if (denominator != 0.0) {
            // Logs of 1, 3 and 2 give a denominator of -3 and an offset of +1/6 bin, towards the
            // louder neighbour.
            offset = 0.5 * (a - c) / denominator;
        }
    }
    return (static_cast<double>(peak) + offset) * recording.sampleRate / static_cast<double>(n);
}
