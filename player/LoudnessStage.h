#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "AudioFormat.h"

// Brings every clip to one loudness (-18 LUFS, ITU-R BS.1770 as measured by libebur128), so a
// quiet old recording and a loud modern master sound alike. It holds the decoded input a short
// stretch ahead of its output: the gain of the first sample comes from the first 400 ms, then it
// follows the loudness of the 3 s around the sample, and the decoder's speed lets the look-ahead
// grow to half of that while the clip plays. The gain rises at most 1 dB per 100 ms of what is
// heard, never above +12 dB, and never lets a sample past -1 dBFS: the peaks ahead pull it down
// early and smoothly. Silence stays silence.
class LoudnessStage {
public:
    explicit LoudnessStage(const AudioFormat& format);
    ~LoudnessStage();
    LoudnessStage(const LoudnessStage&) = delete;
    LoudnessStage& operator=(const LoudnessStage&) = delete;

    // Rises are limited per time heard, which at double tempo is half the input's.
    void setTempo(double tempo);

    void put(const float* in, std::size_t frames);
    // The input has ended: what is held may all go out.
    void end();

    // Enough is held ahead to set the gain of what receive() hands out.
    bool ready() const;
    // The look-ahead has not reached its full length yet.
    bool wantsInput() const;
    // Whole blocks of 10 ms, as many as fit into `frames` (at least one block's room), with the
    // gain applied; 0 when not ready.
    std::size_t receive(float* out, std::size_t frames);
    // Frames of one block: the least room receive() needs.
    std::size_t blockFrames() const { return m_blockFrames; }

private:
    struct Meter;
    struct Loudness {
        std::size_t endFrame;  // the frame after the 100 ms it measured
        double energy;         // mean square, K-weighted; 0 below the gate
    };

    void measure(const float* in, std::size_t frames);
    void notePeaks(const float* in, std::size_t frames);
    // The gain the window around `frame` asks for, in dB, or none when all of it is silent.
    std::optional<double> targetGainDb(std::size_t frame) const;
    // The highest gain at the end of the block about to go out that keeps it and every block
    // after it, with the limiter's slope, under -1 dBFS.
    double peakCapDb() const;
    std::size_t heldFrames() const { return m_inFrames - m_outFrames; }

    std::unique_ptr<Meter> m_meter;
    std::size_t m_channels;
    std::size_t m_blockFrames;
    std::size_t m_measureFrames;
    std::size_t m_firstAheadFrames;
    std::size_t m_fullAheadFrames;
    std::size_t m_windowHalfFrames;
    double m_tempo = 1.0;

    // The input not yet handed out, from frame m_outFrames on.
    std::vector<float> m_held;
    std::size_t m_heldOffset = 0;  // samples already handed out at the front of m_held
    std::size_t m_inFrames = 0;
    std::size_t m_outFrames = 0;
    bool m_ended = false;

    // The largest magnitude of each block held, the first one starting at m_outFrames.
    std::deque<float> m_blockPeaks;
    // Per block ahead: how much the limiter's slope allows its peak to be higher.
    std::vector<double> m_slopeWeights;
    std::size_t m_measuredFill = 0;  // frames of the 100 ms being measured
    std::deque<Loudness> m_loudness;

    std::optional<double> m_gainDb;  // at the start of the next block to go out
};
