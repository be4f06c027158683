#include "AudioContainer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "SongFile.h"

namespace {

constexpr std::size_t kId3v2HeaderBytes = 10;
constexpr std::uint8_t kId3v2FooterFlag = 0x10;
// Files tagged by several programs in turn may carry more than one tag ahead of the audio.
constexpr int kMaxLeadingTags = 4;

// Enough for the RIFF and FLAC markers and for an Ogg stream's first page up to its packet.
using Head = std::array<char, 64>;
constexpr std::size_t kMarkerBytes = 12;
// An Ogg page's header is 27 bytes and its segment table, which the packet follows.
constexpr std::size_t kOggSegmentCountAt = 26;
constexpr std::size_t kOggPageHeaderBytes = 27;

bool startsWith(const Head& head, const char* magic) {
    return std::memcmp(head.data(), magic, std::strlen(magic)) == 0;
}

// The length of the ID3v2 tag at the start of `head` with its header and footer, or 0 when
// there is none. Its size is stored in seven bits per byte.
std::int64_t id3v2Length(const Head& head) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(head[i]); };
    if (!startsWith(head, "ID3") || byte(3) == 0xff || byte(4) == 0xff) {
        return 0;
    }
    std::int64_t size = 0;
    for (std::size_t i = 6; i < kId3v2HeaderBytes; ++i) {
        if ((byte(i) & 0x80) != 0) {
            return 0;
        }
        size = (size << 7) | byte(i);
    }
    const bool footer = (byte(5) & kId3v2FooterFlag) != 0;
    return static_cast<std::int64_t>(kId3v2HeaderBytes) * (footer ? 2 : 1) + size;
}

AudioContainer containerOf(const Head& head) {
    const bool riff =
        startsWith(head, "RIFF") || startsWith(head, "RIFX") || startsWith(head, "RF64");
    if (riff && std::memcmp(head.data() + 8, "WAVE", 4) == 0) {
        return AudioContainer::Wav;
    }
    if (startsWith(head, "fLaC")) {
        return AudioContainer::Flac;
    }
    if (startsWith(head, "OggS")) {
        const std::size_t packetAt =
            kOggPageHeaderBytes + static_cast<std::uint8_t>(head[kOggSegmentCountAt]);
        const std::string_view opusId = "OpusHead";
        const bool opus = packetAt + opusId.size() <= head.size() &&
                          std::string_view(head.data() + packetAt, opusId.size()) == opusId;
        return opus ? AudioContainer::OggOpus : AudioContainer::OggVorbis;
    }
    return AudioContainer::Mpeg;
}

}  // namespace

SniffedAudio sniffAudio(const std::string& path) {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, Closer> file(openSongFile(path));
    if (!file) {
        return {};
    }
    Head head{};
    std::size_t got = 0;
    std::int64_t offset = 0;
    for (int tag = 0; tag <= kMaxLeadingTags; ++tag) {
        head.fill(0);
        got = std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) == 0
                  ? std::fread(head.data(), 1, head.size(), file.get())
                  : 0;
        const std::int64_t tagLength = got >= kMarkerBytes ? id3v2Length(head) : 0;
        if (tagLength == 0) {
            break;
        }
        offset += tagLength;
    }
    if (got < kMarkerBytes) {
        return {};
    }
    return {containerOf(head), offset};
}
