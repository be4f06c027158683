#include "Mp3Stream.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include <mpg123.h>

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

Mp3Stream::Mp3Stream(const std::string& path, File file) : m_file(std::move(file)) {
    int error = MPG123_OK;
    m_handle = mpg123_new(nullptr, &error);
    if (m_handle == nullptr) {
        throw std::runtime_error(std::string("Der MP3-Decoder ließ sich nicht starten (") +
                                 mpg123_plain_strerror(error) + ").");
    }
    // libmpg123's own guards for the whole stream: no resync past a bad frame, no frames of
    // another MPEG stream stitched on. An ID3v2 tag is only skipped: the tag reader reads it, and
    // libmpg123's own parse of one costs time that grows with the square of its frames.
    mpg123_param(m_handle, MPG123_ADD_FLAGS,
                 MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_NO_RESYNC | MPG123_NO_FRANKENSTEIN |
                     MPG123_SKIP_ID3V2,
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
        std::rewind(m_file.get());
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
        if (!probe({static_cast<int>(rate), channels}, kProbeMp3Frames)) {
            throw notPlayable(path, "keine gültigen MPEG-Audiodaten");
        }
    } catch (...) {
        mpg123_delete(m_handle);
        throw;
    }
}

Mp3Stream::~Mp3Stream() {
    mpg123_delete(m_handle);
}

// A stretch of one frame's length: the frame whose bytes the damage begins in may still decode,
// and then lies in the stretch held back when the next frame fails.
AudioStream::Decoded Mp3Stream::decodeNext(std::vector<float>& samples) {
    const auto channels = static_cast<std::size_t>(format().channels);
    const std::size_t frames = std::max<int>(mpg123_spf(m_handle), 1);
    while (true) {
        samples.resize(frames * channels);
        std::size_t done = 0;
        const int result =
            mpg123_read(m_handle, samples.data(), samples.size() * sizeof(float), &done);
        samples.resize(done / sizeof(float));
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int newChannels = 0;
            int encoding = 0;
            mpg123_getformat(m_handle, &rate, &newChannels, &encoding);
            if (AudioFormat{static_cast<int>(rate), newChannels} != format()) {
                return Decoded::Damage;
            }
        } else if (result != MPG123_OK && result != MPG123_DONE) {
            return Decoded::Damage;
        }
        if (!samples.empty()) {
            return Decoded::Audio;
        }
        if (result == MPG123_DONE) {
            return Decoded::End;
        }
    }
}
