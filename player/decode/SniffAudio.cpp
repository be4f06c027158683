#include "SniffAudio.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "AudioContainer.h"
#include "AudioStream.h"
#include "FfmpegModule.h"
#include "SongFile.h"

namespace {

constexpr std::size_t kId3v2HeaderBytes = 10;
constexpr std::uint8_t kId3v2FooterFlag = 0x10;
// Files tagged by several programs in turn may carry more than one tag ahead of the audio.
constexpr int kMaxLeadingTags = 4;
// The probe reads more only while the content is unclear, up to this much: far past the first
// frames of any audio format, and a few milliseconds of work at most.
constexpr unsigned kMaxProbeBytes = 64 * 1024;

// The length of the ID3v2 tag at the start of `head` with its header and footer, or 0 when
// there is none. Its size is stored in seven bits per byte.
std::int64_t id3v2Length(const std::array<unsigned char, kId3v2HeaderBytes>& head) {
    if (std::memcmp(head.data(), "ID3", 3) != 0 || head[3] == 0xff || head[4] == 0xff) {
        return 0;
    }
    std::int64_t size = 0;
    for (std::size_t i = 6; i < kId3v2HeaderBytes; ++i) {
        if ((head[i] & 0x80) != 0) {
            return 0;
        }
        size = (size << 7) | head[i];
    }
    const bool footer = (head[5] & kId3v2FooterFlag) != 0;
    return static_cast<std::int64_t>(kId3v2HeaderBytes) * (footer ? 2 : 1) + size;
}

std::int64_t leadingTagsLength(std::FILE* file) {
    std::int64_t offset = 0;
    for (int tag = 0; tag < kMaxLeadingTags; ++tag) {
        std::array<unsigned char, kId3v2HeaderBytes> head{};
        if (fseeko(file, offset, SEEK_SET) != 0 ||
            std::fread(head.data(), 1, head.size(), file) != head.size()) {
            break;
        }
        const std::int64_t length = id3v2Length(head);
        if (length == 0) {
            break;
        }
        offset += length;
    }
    return offset;
}

AudioContainer containerNamed(std::string_view demuxer) {
    struct Named {
        std::string_view demuxer;
        AudioContainer container;
    };
    static constexpr Named kNamed[] = {
        {"mp3", AudioContainer::Mpeg},     {"mov,mp4,m4a,3gp,3g2,mj2", AudioContainer::Mp4},
        {"aac", AudioContainer::Adts},     {"asf", AudioContainer::Asf},
        {"flac", AudioContainer::Flac},    {"ogg", AudioContainer::Ogg},
        {"wav", AudioContainer::Wav},      {"aiff", AudioContainer::Aiff},
        {"ape", AudioContainer::Ape},      {"wv", AudioContainer::WavPack},
        {"mpc", AudioContainer::Musepack}, {"mpc8", AudioContainer::Musepack},
    };
    for (const Named& named : kNamed) {
        if (named.demuxer == demuxer) {
            return named.container;
        }
    }
    return AudioContainer::Other;
}

}  // namespace

SniffedAudio sniffAudio(std::FILE* file) {
    SniffedAudio audio;
    audio.audioStart = leadingTagsLength(file);
    try {
        const std::string demuxer = ffmpegModule().probe(file, audio.audioStart, kMaxProbeBytes);
        if (demuxer.empty()) {
            return audio;
        }
        audio.container = containerNamed(demuxer);
        if (audio.container != AudioContainer::Mpeg) {
            audio.demuxer = demuxer;
        }
    } catch (const std::runtime_error&) {
        // Unreadable, or no FFmpeg to ask: the MPEG decoder says whether it plays.
    }
    return audio;
}

SniffedAudio sniffAudio(const std::string& path) {
    const std::unique_ptr<std::FILE, AudioStream::FileCloser> file(openSongFile(path));
    return file ? sniffAudio(file.get()) : SniffedAudio{};
}
