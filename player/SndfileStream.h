#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "AudioContainer.h"
#include "AudioStream.h"

struct sf_private_tag;

// One WAV, FLAC or Ogg (Vorbis, Opus) file decoded by libsndfile. A file of more than two
// channels plays as their mono mix, so that no part of the song goes missing.
class SndfileStream final : public AudioStream {
public:
    // Throws std::runtime_error when libsndfile cannot decode the file or finds it to be another
    // kind than `container`.
    SndfileStream(const std::string& path, AudioContainer container);
    ~SndfileStream() override;

private:
    std::size_t decode(float* out, std::size_t frames) override;

    sf_private_tag* m_file = nullptr;
    int m_fileChannels = 0;
    std::vector<float> m_wideFrames;
};
