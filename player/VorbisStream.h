#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "AudioStream.h"

struct OggVorbis_File;

// One Ogg Vorbis file decoded by libvorbisfile, read front to back as a stream. A file of more
// than two channels plays as their mono mix, so that no part of the song goes missing.
class VorbisStream final : public AudioStream {
public:
    // Throws std::runtime_error when the file is no playable Ogg Vorbis.
    explicit VorbisStream(const std::string& path);

private:
    struct Closer {
        void operator()(OggVorbis_File* file) const;
    };

    // A hole in the stream is skipped; a chained stream that changes its shape ends there.
    std::size_t decode(float* out, std::size_t frames) override;

    std::unique_ptr<OggVorbis_File, Closer> m_file;
    int m_fileChannels = 0;
    bool m_ended = false;
};
