#pragma once

#include <cstdint>
#include <cstdio>

struct AVIOContext;

// An already opened song file from its audio's start on, as libavformat reads it: through the
// game's own callbacks, so the library opens no file, socket or URL of its own.
class AvioFile {
public:
    // The file stays the caller's; `start` is where the bytes libavformat sees begin.
    // Throws std::runtime_error when the file cannot be measured or the context not made.
    AvioFile(std::FILE* file, std::int64_t start);
    ~AvioFile();
    AvioFile(const AvioFile&) = delete;
    AvioFile& operator=(const AvioFile&) = delete;

    AVIOContext* context() const { return m_context; }

private:
    static int read(void* opaque, std::uint8_t* buffer, int bytes);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    std::FILE* m_file;
    std::int64_t m_start;
    std::int64_t m_length = 0;
    AVIOContext* m_context = nullptr;
};
