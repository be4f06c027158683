#include "LoudnessStage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include <ebur128.h>

namespace {

// The ReplayGain 2.0 reference, which leaves room for the peaks of quiet recordings.
constexpr double kTargetLufs = -18.0;
constexpr double kMaxGainDb = 12.0;
constexpr double kPeakCeilingDb = -1.0;
// 100 ms below this are silence or noise between sounds: they neither count nor raise the gain.
constexpr double kGateLufs = -70.0;
// BS.1770's offset between a mean square and its loudness.
constexpr double kLufsOffset = -0.691;

constexpr int kBlocksPerSecond = 100;
constexpr int kMeasuresPerSecond = 10;
constexpr unsigned long kMeasureMs = 1000 / kMeasuresPerSecond;
constexpr double kFirstAheadSec = 0.4;
constexpr double kWindowHalfSec = 1.5;
// Per 10 ms heard: up by 1 dB per 100 ms at most, down by the loudness faster, and, to keep the
// peaks under the ceiling, down by what the coming peaks need as gently as the look-ahead allows.
constexpr double kRiseDbPerBlock = 0.1;
constexpr double kFallDbPerBlock = 0.3;
constexpr double kLimiterSlopeDbPerBlock = 0.5;

double fromDb(double db) {
    return std::pow(10.0, db / 20.0);
}

}  // namespace

// libebur128's state, which has no name to declare ahead.
struct LoudnessStage::Meter {
    explicit Meter(const AudioFormat& format)
        : state(ebur128_init(static_cast<unsigned>(format.channels),
                             static_cast<unsigned long>(format.sampleRate), EBUR128_MODE_M)) {
        if (state == nullptr) {
            throw std::bad_alloc();
        }
        // A mono clip sounds from both speakers.
        if (format.channels == 1) {
            ebur128_set_channel(state, 0, EBUR128_DUAL_MONO);
        }
    }
    ~Meter() { ebur128_destroy(&state); }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    ebur128_state* state;
};

LoudnessStage::LoudnessStage(const AudioFormat& format)
    : m_meter(std::make_unique<Meter>(format)),
      m_channels(static_cast<std::size_t>(format.channels)),
      m_blockFrames(
          std::max<std::size_t>(1, static_cast<std::size_t>(format.sampleRate) / kBlocksPerSecond)),
      // What the meter takes as 100 ms.
      m_measureFrames(static_cast<std::size_t>(format.sampleRate) * kMeasureMs / 1000),
      m_firstAheadFrames(static_cast<std::size_t>(format.sampleRate * kFirstAheadSec)),
      m_fullAheadFrames(static_cast<std::size_t>(format.sampleRate * kWindowHalfSec)),
      m_windowHalfFrames(m_fullAheadFrames) {
    // The block about to go out ends at the gain, the next one starts at it; each after that
    // leaves one more slope for the way down. Blocks beyond the table get its last weight, which
    // is stricter than theirs.
    const std::size_t blocks = 2 * m_fullAheadFrames / m_blockFrames + 2;
    m_slopeWeights.resize(blocks);
    for (std::size_t j = 0; j < blocks; ++j) {
        const double slopeDb = j <= 1 ? 0.0 : static_cast<double>(j - 1) * kLimiterSlopeDbPerBlock;
        m_slopeWeights[j] = fromDb(-slopeDb);
    }
}

LoudnessStage::~LoudnessStage() = default;

void LoudnessStage::setTempo(double tempo) {
    m_tempo = tempo;
}

void LoudnessStage::put(const float* in, std::size_t frames) {
    if (m_heldOffset > 0 && m_heldOffset >= m_held.size() / 2) {
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(m_heldOffset));
        m_heldOffset = 0;
    }
    m_held.insert(m_held.end(), in, in + frames * m_channels);
    notePeaks(in, frames);
    measure(in, frames);
    m_inFrames += frames;
}

void LoudnessStage::notePeaks(const float* in, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t inBlock = (m_inFrames + done) % m_blockFrames;
        if (inBlock == 0) {
            m_blockPeaks.push_back(0.0F);
        }
        const std::size_t piece = std::min(frames - done, m_blockFrames - inBlock);
        const float* first = in + done * m_channels;
        float peak = m_blockPeaks.back();
        for (const float* s = first; s < first + piece * m_channels; ++s) {
            peak = std::max(peak, std::fabs(*s));
        }
        m_blockPeaks.back() = peak;
        done += piece;
    }
}

void LoudnessStage::measure(const float* in, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t piece = std::min(frames - done, m_measureFrames - m_measuredFill);
        ebur128_add_frames_float(m_meter->state, in + done * m_channels, piece);
        done += piece;
        m_measuredFill += piece;
        if (m_measuredFill == m_measureFrames) {
            m_measuredFill = 0;
            double lufs = -HUGE_VAL;
            ebur128_loudness_window(m_meter->state, kMeasureMs, &lufs);
            const double energy =
                lufs >= kGateLufs ? std::pow(10.0, (lufs - kLufsOffset) / 10.0) : 0.0;
            m_loudness.push_back({m_inFrames + done, energy});
        }
    }
}

void LoudnessStage::end() {
    m_ended = true;
}

bool LoudnessStage::ready() const {
    return heldFrames() > 0 && (m_ended || heldFrames() >= m_firstAheadFrames);
}

bool LoudnessStage::wantsInput() const {
    return !m_ended && heldFrames() < m_fullAheadFrames;
}

std::optional<double> LoudnessStage::targetGainDb(std::size_t frame) const {
    double sum = 0.0;
    int counted = 0;
    for (const Loudness& l : m_loudness) {
        if (l.endFrame + m_windowHalfFrames > frame && l.endFrame <= frame + m_windowHalfFrames &&
            l.energy > 0.0) {
            sum += l.energy;
            ++counted;
        }
    }
    if (counted == 0) {
        return std::nullopt;
    }
    const double lufs = kLufsOffset + 10.0 * std::log10(sum / counted);
    return std::min(kTargetLufs - lufs, kMaxGainDb);
}

double LoudnessStage::peakCapDb() const {
    // The lowest of (ceiling - peak + slope) over the blocks, with one logarithm: the highest
    // peak weighed down by its slope.
    double weighed = 0.0;
    for (std::size_t j = 0; j < m_blockPeaks.size(); ++j) {
        const double slopeWeight = m_slopeWeights[std::min(j, m_slopeWeights.size() - 1)];
        weighed = std::max(weighed, static_cast<double>(m_blockPeaks[j]) * slopeWeight);
    }
    return weighed > 0.0 ? kPeakCeilingDb - 20.0 * std::log10(weighed)
                         : std::numeric_limits<double>::infinity();
}

std::size_t LoudnessStage::receive(float* out, std::size_t frames) {
    std::size_t written = 0;
    while (ready() && written + std::min(m_blockFrames, heldFrames()) <= frames) {
        const std::size_t n = std::min(m_blockFrames, heldFrames());
        if (!m_gainDb) {
            // The first block starts where it also ends at most, under its own peak too.
            m_gainDb = std::min(targetGainDb(m_outFrames).value_or(0.0), peakCapDb());
        }
        const double startDb = *m_gainDb;
        const double wantedDb = targetGainDb(m_outFrames + n).value_or(startDb);
        const double endDb = std::min(std::clamp(wantedDb, startDb - kFallDbPerBlock / m_tempo,
                                                 startDb + kRiseDbPerBlock / m_tempo),
                                      peakCapDb());
        // Linear between the two ends, so no sample of the block gets more than the larger.
        const double start = fromDb(startDb);
        const double step = (fromDb(endDb) - start) / static_cast<double>(n);
        const float* in = m_held.data() + m_heldOffset;
        for (std::size_t f = 0; f < n; ++f) {
            const auto gain = static_cast<float>(start + step * static_cast<double>(f + 1));
            for (std::size_t c = 0; c < m_channels; ++c) {
                out[(written + f) * m_channels + c] = in[f * m_channels + c] * gain;
            }
        }
        m_heldOffset += n * m_channels;
        m_outFrames += n;
        written += n;
        m_blockPeaks.pop_front();
        m_gainDb = endDb;
        while (!m_loudness.empty() &&
               m_loudness.front().endFrame + m_windowHalfFrames <= m_outFrames) {
            m_loudness.pop_front();
        }
    }
    return written;
}
