#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AudioFormat.h"

// One song file decoded to float frames in the file's own rate, mono or stereo. A decoder's
// constructor proves the file plays: the format is known and the first read gives audio.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    const AudioFormat& format() const { return m_format; }

    // Up to `frames` frames into `out`; 0 at the end of the clip. A damaged stretch later in
    // the file ends the clip there or is skipped, as the decoder can.
    std::size_t read(float* out, std::size_t frames);

protected:
    AudioStream() = default;

    // What a decoder probes, about 0.1 s at the usual rates; a file that decodes not even one
    // frame of it is refused.
    static constexpr std::size_t kProbeFrames = 4096;

    // Closes a decoder's own handle on its file.
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // For the decoder's constructor, once it knows the format: decodes up to `frames` frames,
    // which read() hands out first. False when they hold no audio at all.
    bool probe(const AudioFormat& format, std::size_t frames);

    virtual std::size_t decode(float* out, std::size_t frames) = 0;

    // The failure a decoder's constructor throws, with its reason in German.
    static std::runtime_error notPlayable(const std::string& path, const std::string& why);
    // Throws notPlayable for a rate that no stage after the decoder takes.
    static void checkSampleRate(const std::string& path, long rate);
    // The mean of each frame's channels, for files of more than two.
    static void mixToMono(const float* frames, std::size_t count, int channels, float* out);

private:
    AudioFormat m_format;
    std::vector<float> m_firstSamples;
    std::size_t m_firstOffset = 0;
};

// Opens the file with the decoder its content asks for, whatever its name says: MPEG audio
// through libmpg123, WAV, FLAC and Ogg Opus through libsndfile, Ogg Vorbis through
// libvorbisfile. Throws std::runtime_error when the file is missing, unreadable or not playable.
std::unique_ptr<AudioStream> openAudioStream(const std::string& path);
