#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "AudioStream.h"

struct mpg123_handle_struct;

// One MP3 file decoded by libmpg123, frame by frame. The stream must stay what its first frames
// were: a frame out of sync, a decoder error or a change of rate, channels or layer ends the
// clip there, since what libmpg123 makes of such bytes is noise.
class Mp3Stream final : public AudioStream {
public:
    // Takes the opened file; throws std::runtime_error when it is no playable MPEG audio.
    Mp3Stream(const std::string& path, File file);
    ~Mp3Stream() override;

private:
    Decoded decodeNext(std::vector<float>& samples) override;

    // Read by libmpg123 through the stream's buffer: it asks for single bytes while it looks for
    // the first frame, which would otherwise be a system call each.
    File m_file;
    mpg123_handle_struct* m_handle = nullptr;
};
