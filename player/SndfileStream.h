#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "AudioContainer.h"
#include "AudioStream.h"

struct sf_private_tag;

// One WAV, FLAC or Ogg Opus file decoded by libsndfile. A file of more than two channels plays as
// their mono mix, so that no part of the song goes missing.
class SndfileStream final : public AudioStream {
public:
    // Throws std::runtime_error when libsndfile cannot decode the file or finds it to be another
    // kind than `container`.
    SndfileStream(const std::string& path, AudioContainer container);

private:
    struct Closer {
        void operator()(sf_private_tag* file) const;
    };

    std::size_t decode(float* out, std::size_t frames) override;

    std::unique_ptr<sf_private_tag, Closer> m_file;
    int m_fileChannels = 0;
    std::vector<float> m_wideFrames;
};
