#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "AudioStream.h"

struct mpg123_handle_struct;

// One MP3 file decoded by libmpg123.
class Mp3Stream final : public AudioStream {
public:
    // Throws std::runtime_error when the file is missing, unreadable or not playable MPEG audio.
    explicit Mp3Stream(const std::string& path);
    ~Mp3Stream() override;

private:
    // A damaged frame past the first few is skipped; a stream that changes its shape ends there.
    std::size_t decode(float* out, std::size_t frames) override;

    // Read by libmpg123 through the stream's buffer: it asks for single bytes while it looks for
    // the first frame, which would otherwise be a system call each.
    std::unique_ptr<std::FILE, FileCloser> m_file;
    mpg123_handle_struct* m_handle = nullptr;
    bool m_ended = false;
    bool m_damaged = false;
};
