#pragma once

#include <cstddef>

#include "tests/support/CaptureOutput.h"

// The dominant frequency in Hz of frames [firstFrame, firstFrame + frameCount) of a recording,
// its channels mixed to mono. 0 when the stretch is silent or empty.
double dominantFrequencyHz(const CaptureOutput::Recording& recording, std::size_t firstFrame,
                           std::size_t frameCount);

// The RMS level of that stretch, channels mixed to mono, in full-scale units (0 when empty).
double rmsLevel(const CaptureOutput::Recording& recording, std::size_t firstFrame,
                std::size_t frameCount);

// The number of frames in the recording.
std::size_t frameCount(const CaptureOutput::Recording& recording);
