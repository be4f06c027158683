#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
    // kind than `audio` says. libsndfile sees the file from where the audio starts: it skips one
    // ID3v2 tag itself but takes none ahead of Ogg.
    SndfileStream(const std::string& path, const SniffedAudio& audio);

    // The file from the audio's start on, as libsndfile reads it.
    struct Source {
        std::FILE* file = nullptr;
        std::int64_t start = 0;
        std::int64_t length = 0;
    };

private:
    struct Closer {
        void operator()(sf_private_tag* file) const;
    };

    std::size_t decode(float* out, std::size_t frames) override;

    std::unique_ptr<std::FILE, FileCloser> m_handle;
    Source m_source;
    // Declared after what it reads, so that it is closed first.
    std::unique_ptr<sf_private_tag, Closer> m_file;
    int m_fileChannels = 0;
    std::vector<float> m_wideFrames;
};
