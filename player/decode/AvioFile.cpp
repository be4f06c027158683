#include "AvioFile.h"

#include <new>
#include <stdexcept>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace {

// libavformat's own default for files.
constexpr int kBufferBytes = 32768;

}  // namespace

AvioFile::AvioFile(std::FILE* file, std::int64_t start) : m_file(file), m_start(start) {
    // Every use of the library starts here. Damaged songs would fill the terminal with its
    // complaints; the player says in its own words what cannot play.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    if (fseeko(file, 0, SEEK_END) != 0) {
        throw std::runtime_error("Datei nicht lesbar");
    }
    m_length = ftello(file) - start;
    if (m_length < 0 || fseeko(file, start, SEEK_SET) != 0) {
        throw std::runtime_error("Datei nicht lesbar");
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer != nullptr) {
        m_context = avio_alloc_context(buffer, kBufferBytes, 0, this, read, nullptr, seek);
    }
    if (m_context == nullptr) {
        av_free(buffer);
        // Out of memory, like any allocation that fails: no round can start over on it.
        throw std::bad_alloc();
    }
}

AvioFile::~AvioFile() {
    // libavformat may have replaced the buffer it was given.
    av_freep(&m_context->buffer);
    avio_context_free(&m_context);
}

int AvioFile::read(void* opaque, std::uint8_t* buffer, int bytes) {
    auto* self = static_cast<AvioFile*>(opaque);
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(bytes), self->m_file);
    if (got > 0) {
        return static_cast<int>(got);
    }
    return std::ferror(self->m_file) != 0 ? AVERROR(EIO) : AVERROR_EOF;
}

std::int64_t AvioFile::seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<AvioFile*>(opaque);
    std::int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return self->m_length;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            target += ftello(self->m_file) - self->m_start;
            break;
        case SEEK_END:
            target += self->m_length;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (target < 0 || fseeko(self->m_file, self->m_start + target, SEEK_SET) != 0) {
        return AVERROR(EIO);
    }
    std::clearerr(self->m_file);
    return target;
}
