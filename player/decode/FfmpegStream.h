#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "AudioContainer.h"
#include "AudioStream.h"
#include "AvioFile.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// One song in any format libavformat and libavcodec play but MPEG audio (AAC, ALAC, WMA, FLAC,
// WAV, Ogg Vorbis and Opus, AIFF, WavPack, Musepack, APE, ...), read front to back from the
// already opened file. A file of more than two channels plays as their mono mix, so that no part
// of the song goes missing. A later link of a chained Ogg file may change rate and channels: it
// is converted to the first link's shape.
class FfmpegStream final : public AudioStream {
public:
    // Throws std::runtime_error when the container holds no audio the library decodes.
    FfmpegStream(const std::string& path, File file, const SniffedAudio& audio);

private:
    Decoded decodeNext(std::vector<float>& samples) override;
    // Takes the next packet of the song's stream to the decoder; false at the end of the file.
    Decoded feedPacket();
    // Appends the frame in the first link's rate and channels.
    bool convert(const AVFrame& frame, std::vector<float>& samples);

    struct Release {
        void operator()(AVFormatContext* container) const;
        void operator()(AVCodecContext* decoder) const;
        void operator()(SwrContext* converter) const;
        void operator()(AVPacket* packet) const;
        void operator()(AVFrame* frame) const;
    };

    // Declared in the order they are made, so each goes before what it reads from.
    File m_file;
    std::unique_ptr<AvioFile> m_source;
    std::unique_ptr<AVFormatContext, Release> m_container;
    std::unique_ptr<AVCodecContext, Release> m_decoder;
    std::unique_ptr<SwrContext, Release> m_converter;
    std::unique_ptr<AVPacket, Release> m_packet;
    std::unique_ptr<AVFrame, Release> m_frame;
    int m_streamIndex = -1;
    // What the converter was set up for.
    int m_inRate = 0;
    int m_inFormat = -1;
    int m_inChannels = 0;
    // The first link's channel count, which every frame is converted to.
    int m_fileChannels = 0;
    bool m_draining = false;
    // AAC without a container opens with the encoder's priming, a frame of near silence that
    // the silent lead-in's skip would take for sound; no header says so, so it is dropped here.
    bool m_skipPrimingFrame = false;
    std::vector<float> m_wide;
};
