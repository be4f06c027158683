#include "FfmpegStream.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

namespace {

// The probe already named the container; what the library still reads to learn a stream's
// shape is bounded too, so a file of odd streams costs no more than a moment. The bytes also
// bound the check of a WAV file's samples for other audio inside, which runs every probe at
// each doubling of what it has read: 64 KB of it cost a WAV round 4 ms, 16 KB under 1 ms.
constexpr std::int64_t kMaxAnalyseBytes = 16 * 1024;
constexpr std::int64_t kMaxAnalyseMicroseconds = 500 * 1000;

// The file's own, already opened, is the only one the library reads: a playlist or a reference
// to another file inside a container opens nothing.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

bool holdsAudio(const AVFormatContext& container) {
    for (unsigned i = 0; i < container.nb_streams; ++i) {
        if (container.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            return true;
        }
    }
    return false;
}

bool describesAudio(const AVFormatContext& container) {
    for (unsigned i = 0; i < container.nb_streams; ++i) {
        const AVCodecParameters* parameters = container.streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO &&
            parameters->codec_id != AV_CODEC_ID_NONE && parameters->sample_rate > 0 &&
            parameters->ch_layout.nb_channels > 0) {
            return true;
        }
    }
    return false;
}

// The library's own words, named as its, inside the German message.
std::string reasonOf(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return std::string("FFmpeg: ") + text;
}

}  // namespace

void FfmpegStream::Release::operator()(AVFormatContext* container) const {
    avformat_close_input(&container);
}

void FfmpegStream::Release::operator()(AVCodecContext* decoder) const {
    avcodec_free_context(&decoder);
}

void FfmpegStream::Release::operator()(SwrContext* converter) const {
    swr_free(&converter);
}

void FfmpegStream::Release::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

void FfmpegStream::Release::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

FfmpegStream::FfmpegStream(const std::string& path, File file, const SniffedAudio& audio)
    : m_file(std::move(file)), m_packet(av_packet_alloc()), m_frame(av_frame_alloc()) {
    try {
        m_source = std::make_unique<AvioFile>(m_file.get(), audio.audioStart);
    } catch (const std::runtime_error& failure) {
        throw notPlayable(path, failure.what());
    }
    const AVInputFormat* demuxer = av_find_input_format(audio.demuxer.c_str());
    AVFormatContext* container = avformat_alloc_context();
    if (demuxer == nullptr || container == nullptr || !m_packet || !m_frame) {
        avformat_free_context(container);
        throw notPlayable(path, "unbekanntes Format");
    }
    container->pb = m_source->context();
    container->flags |= AVFMT_FLAG_CUSTOM_IO;
    container->probesize = kMaxAnalyseBytes;
    container->max_analyze_duration = kMaxAnalyseMicroseconds;
    container->io_open = refuseNestedOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // Frees the context when it fails.
    int result = avformat_open_input(&container, "", demuxer, &options);
    av_dict_free(&options);
    if (result < 0) {
        throw notPlayable(path, reasonOf(result));
    }
    m_container.reset(container);
    // Only audio is analysed or decoded: a picture or a video the probe recognised in random
    // bytes is no song, and its decoders are not worth their risk.
    if (!holdsAudio(*container)) {
        throw notPlayable(path, "keine Audiodaten");
    }
    // Most containers name the audio's shape in their headers; only the others (AAC without a
    // container) are analysed, within the bounds above.
    if (!describesAudio(*container)) {
        for (unsigned i = 0; i < container->nb_streams; ++i) {
            if (container->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
                container->streams[i]->discard = AVDISCARD_ALL;
            }
        }
        result = avformat_find_stream_info(container, nullptr);
        if (result < 0) {
            throw notPlayable(path, reasonOf(result));
        }
    }
    const AVCodec* codec = nullptr;
    m_streamIndex = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_streamIndex < 0 || codec == nullptr) {
        throw notPlayable(path, "keine Audiodaten");
    }
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        if (static_cast<int>(i) != m_streamIndex) {
            container->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    const AVCodecParameters* parameters = container->streams[m_streamIndex]->codecpar;
    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), parameters) < 0) {
        throw notPlayable(path, "kein Speicher für den Decoder");
    }
    // One song decodes far faster than it plays: no threads of the library's own.
    m_decoder->thread_count = 1;
    // A damaged frame is an error, not something to conceal and play on.
    m_decoder->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;
    result = avcodec_open2(m_decoder.get(), codec, nullptr);
    if (result < 0) {
        throw notPlayable(path, reasonOf(result));
    }
    checkSampleRate(path, parameters->sample_rate);
    m_fileChannels = parameters->ch_layout.nb_channels;
    m_skipPrimingFrame = audio.container == AudioContainer::Adts &&
                         parameters->codec_id == AV_CODEC_ID_AAC &&
                         parameters->initial_padding == 0;
    if (m_fileChannels <= 0) {
        throw notPlayable(path, "keine Audiodaten");
    }
    if (!probe({parameters->sample_rate, m_fileChannels > 2 ? 1 : m_fileChannels}, kProbeFrames)) {
        throw notPlayable(path, "keine Audiodaten");
    }
}

AudioStream::Decoded FfmpegStream::decodeNext(std::vector<float>& samples) {
    while (true) {
        const int result = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (result == AVERROR(EAGAIN)) {
            const Decoded fed = feedPacket();
            if (fed != Decoded::Audio) {
                return fed;
            }
            continue;
        }
        if (result == AVERROR_EOF) {
            return Decoded::End;
        }
        if (result < 0) {
            return Decoded::Damage;
        }
        const bool flagged =
            m_frame->decode_error_flags != 0 || (m_frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
        m_wide.clear();
        const bool converted = !flagged && convert(*m_frame, m_wide);
        av_frame_unref(m_frame.get());
        if (!converted) {
            return Decoded::Damage;
        }
        if (m_skipPrimingFrame) {
            m_skipPrimingFrame = false;
            continue;
        }
        if (m_wide.empty()) {
            continue;
        }
        if (m_fileChannels > 2) {
            const std::size_t count = m_wide.size() / static_cast<std::size_t>(m_fileChannels);
            samples.resize(count);
            mixToMono(m_wide.data(), count, m_fileChannels, samples.data());
        } else {
            samples.swap(m_wide);
        }
        return Decoded::Audio;
    }
}

AudioStream::Decoded FfmpegStream::feedPacket() {
    if (m_draining) {
        return Decoded::End;
    }
    while (true) {
        const int read = av_read_frame(m_container.get(), m_packet.get());
        if (read == AVERROR_EOF) {
            // The decoder gives what it still holds, then AVERROR_EOF.
            m_draining = true;
            return avcodec_send_packet(m_decoder.get(), nullptr) == 0 ? Decoded::Audio
                                                                      : Decoded::End;
        }
        if (read < 0) {
            return Decoded::Damage;
        }
        if (m_packet->stream_index != m_streamIndex) {
            av_packet_unref(m_packet.get());
            continue;
        }
        const bool corrupt = (m_packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
        const int sent =
            corrupt ? AVERROR_INVALIDDATA : avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
        return sent < 0 ? Decoded::Damage : Decoded::Audio;
    }
}

bool FfmpegStream::convert(const AVFrame& frame, std::vector<float>& samples) {
    const int inChannels = frame.ch_layout.nb_channels;
    if (!m_converter || m_inRate != frame.sample_rate || m_inFormat != frame.format ||
        m_inChannels != inChannels) {
        // A new link of a chained file: what the old converter still holds comes first.
        if (m_converter) {
            const int rest = swr_get_out_samples(m_converter.get(), 0);
            if (rest > 0) {
                samples.resize(static_cast<std::size_t>(rest * m_fileChannels));
                auto* target = reinterpret_cast<std::uint8_t*>(samples.data());
                const int got = swr_convert(m_converter.get(), &target, rest, nullptr, 0);
                samples.resize(static_cast<std::size_t>(std::max(got, 0) * m_fileChannels));
            }
        }
        // The library's own order for the counts, also where the file names none.
        AVChannelLayout in{};
        AVChannelLayout out{};
        av_channel_layout_default(&in, inChannels);
        av_channel_layout_default(&out, m_fileChannels);
        SwrContext* converter = nullptr;
        const int made = swr_alloc_set_opts2(
            &converter, &out, AV_SAMPLE_FMT_FLT, format().sampleRate, &in,
            static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        m_converter.reset(converter);
        if (made < 0 || swr_init(converter) < 0) {
            return false;
        }
        m_inRate = frame.sample_rate;
        m_inFormat = frame.format;
        m_inChannels = inChannels;
    }
    const int room = swr_get_out_samples(m_converter.get(), frame.nb_samples);
    if (room < 0) {
        return false;
    }
    const std::size_t before = samples.size();
    samples.resize(before + static_cast<std::size_t>(room * m_fileChannels));
    auto* target = reinterpret_cast<std::uint8_t*>(samples.data() + before);
    const int got =
        swr_convert(m_converter.get(), &target, room,
                    const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    if (got < 0) {
        return false;
    }
    samples.resize(before + static_cast<std::size_t>(got * m_fileChannels));
    return true;
}
