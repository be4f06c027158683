#include "Mp3Stream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <mpg123.h>

#include "SongFile.h"

namespace {

// Four MPEG-1 layer III frames. Random bytes can look like one or two frames by chance, rarely
// like four in a row, so the probe reads that far without resyncing.
constexpr std::size_t kProbeMp3Frames = 4 * 1152;

mpg123_ssize_t readFile(void* file, void* buffer, std::size_t bytes) {
    auto* stream = static_cast<std::FILE*>(file);
    const std::size_t got = std::fread(buffer, 1, bytes, stream);
    return got == 0 && std::ferror(stream) != 0 ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t seekFile(void* file, off_t offset, int whence) {
    auto* stream = static_cast<std::FILE*>(file);
    return fseeko(stream, offset, whence) == 0 ? ftello(stream) : -1;
}

}  // namespace

Mp3Stream::Mp3Stream(const std::string& path) {
    int error = MPG123_OK;
    m_handle = mpg123_new(nullptr, &error);
    if (m_handle == nullptr) {
        throw std::runtime_error(std::string("Der MP3-Decoder ließ sich nicht starten (") +
                                 mpg123_plain_strerror(error) + ").");
    }
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_NO_RESYNC,
                 0.0);
    // Float output in whatever rate and channel count the file has.
    mpg123_format_none(m_handle);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i) {
        mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }

    try {
        m_file.reset(openSongFile(path));
        if (!m_file) {
            throw notPlayable(path, std::strerror(errno));
        }
        mpg123_replace_reader_handle(m_handle, readFile, seekFile, nullptr);
        if (mpg123_open_handle(m_handle, m_file.get()) != MPG123_OK) {
            throw notPlayable(path, mpg123_strerror(m_handle));
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK) {
            throw notPlayable(path, "keine MPEG-Audiodaten");
        }
        if (!probe({static_cast<int>(rate), channels}, kProbeMp3Frames) || m_damaged) {
            throw notPlayable(path, "keine gültigen MPEG-Audiodaten");
        }
        // Past the probe, a damaged frame is skipped as players do, and a stretch in another
        // format (a damaged header, or a stream that really changes) is converted to this one.
        mpg123_param(m_handle, MPG123_REMOVE_FLAGS, MPG123_NO_RESYNC, 0.0);
        mpg123_param(m_handle, MPG123_RESYNC_LIMIT, -1, 0.0);
        mpg123_format_none(m_handle);
        mpg123_format(m_handle, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO,
                      MPG123_ENC_FLOAT_32);
    } catch (...) {
        mpg123_delete(m_handle);
        throw;
    }
}

Mp3Stream::~Mp3Stream() {
    mpg123_delete(m_handle);
}

std::size_t Mp3Stream::decode(float* out, std::size_t frames) {
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(format().channels);
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    std::size_t filled = 0;
    while (!m_ended && filled < frames * frameBytes) {
        std::size_t done = 0;
        const int result =
            mpg123_read(m_handle, bytes + filled, frames * frameBytes - filled, &done);
        filled += done;
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            // A stream that changes its shape midway ends where it changes.
            m_ended = AudioFormat{static_cast<int>(rate), channels} != format();
        } else if (result != MPG123_OK) {
            m_damaged = result != MPG123_DONE;
            m_ended = true;
        }
    }
    return filled / frameBytes;
}
