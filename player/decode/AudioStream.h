#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "player/AudioFormat.h"

// One song file decoded to float frames in the file's own rate, mono or stereo. A decoder's
// constructor proves the file plays: the format is known and the first read gives audio.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    const AudioFormat& format() const { return m_format; }

    // Closes a decoder's own handle on its file.
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    // The failure opening a file throws, with its reason in German.
    static std::runtime_error notPlayable(const std::string& path, const std::string& why);

    // Up to `frames` frames into `out`; 0 at the end of the clip. Where the file stops being
    // what it was at its start (a decoder error, lost sync, another shape), the clip ends
    // quietly before the damaged stretch: nothing a decoder flags as an error is played.
    std::size_t read(float* out, std::size_t frames);

protected:
    AudioStream() = default;

    // What a decoder probes, about 0.1 s at the usual rates; a file that decodes not even one
    // frame of it is refused.
    static constexpr std::size_t kProbeFrames = 4096;

    enum class Decoded { Audio, End, Damage };

    // Appends the next stretch the decoder gives at once (a frame or a packet's worth) to
    // `samples`, interleaved in format(); Damage where the file stops being what it was.
    virtual Decoded decodeNext(std::vector<float>& samples) = 0;

    // For the decoder's constructor, once it knows the format: decodes at least `frames` frames
    // ahead, which read() hands out first. False when they hold no audio at all or meet damage.
    bool probe(const AudioFormat& format, std::size_t frames);

    // Throws notPlayable for a rate that no stage after the decoder takes.
    static void checkSampleRate(const std::string& path, long rate);
    // The mean of each frame's channels, for files of more than two.
    static void mixToMono(const float* frames, std::size_t count, int channels, float* out);

private:
    // Decodes one stretch. Each is held back until the next one decodes cleanly: damage can begin
    // inside the stretch decoded last before a decoder notices it, so that one is never played.
    void decodeAhead();
    std::size_t readyFrames() const;

    AudioFormat m_format;
    std::vector<float> m_held;
    std::vector<float> m_ready;
    std::size_t m_readyOffset = 0;
    bool m_ended = false;
    bool m_damaged = false;
};
