#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AudioFormat.h"

struct mpg123_handle_struct;

// One MP3 file decoded by libmpg123 to float frames in the file's own rate and channels. The
// constructor proves the file plays: the format is known and the first read gives audio.
class Mp3Stream {
public:
    // Throws std::runtime_error when the file is missing, unreadable or not playable MPEG audio.
    explicit Mp3Stream(const std::string& path);
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    const AudioFormat& format() const { return m_format; }

    // Decodes up to `frames` frames into `out`; 0 at the end of the clip. A damaged stretch
    // later in the file ends the clip there.
    std::size_t read(float* out, std::size_t frames);

private:
    std::size_t decode(float* out, std::size_t frames);

    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    // Read by libmpg123 through the stream's buffer: it asks for single bytes while it looks for
    // the first frame, which would otherwise be a system call each.
    std::unique_ptr<std::FILE, CloseFile> m_file;
    mpg123_handle_struct* m_handle = nullptr;
    AudioFormat m_format;
    bool m_ended = false;
    bool m_damaged = false;
    // The audio read to prove the file plays, handed out first.
    std::vector<float> m_firstSamples;
    std::size_t m_firstOffset = 0;
};
