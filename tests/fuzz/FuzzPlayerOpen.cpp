// Fuzzes the player's open path on arbitrary bytes as a song file: load, read both tag texts,
// unload; for a file the player accepts, a stretch of it decoded as playback would. A refused
// file is fine; a crash, a hang, a leak or undefined behaviour is not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringView>

#include "player/MediaPlayer.h"
#include "player/decode/OpenAudioStream.h"
#include "tests/fuzz/MemoryFile.h"
#include "tests/support/CaptureOutput.h"

namespace {

// About a fifth of a second of CD audio past the frames the open checks: enough to meet a
// damaged frame or a change of format, short enough to keep thousands of inputs a second.
constexpr std::size_t kStretchFrames = 8 * 1152;
constexpr std::size_t kBlockFrames = 1152;

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

bool isWellFormed(const QString& text) {
    return QStringView(text).isValidUtf16();
}

// Decoded by the stream the player opens for it.
void decodeStretch(const std::string& path) {
    const std::unique_ptr<AudioStream> stream = openAudioStream(path);
    const AudioFormat format = stream->format();
    require(format.channels == 1 || format.channels == 2, "one or two channels");
    require(format.sampleRate > 0, "a sample rate");
    std::vector<float> block(kBlockFrames * static_cast<std::size_t>(format.channels));
    std::size_t decoded = 0;
    while (decoded < kStretchFrames) {
        const std::size_t got = stream->read(block.data(), kBlockFrames);
        require(got <= kBlockFrames, "read gives at most the frames asked for");
        if (got == 0) {
            require(stream->read(block.data(), kBlockFrames) == 0, "an ended clip stays ended");
            break;
        }
        decoded += got;
    }
    require(decoded > 0, "an accepted clip gives audio");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile memory;
    // One player for the whole run, as the game keeps mp1 for all its rounds. It is never played,
    // so its output starts no thread.
    static MediaPlayer player(std::make_unique<CaptureOutput>());
    memory.assign(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string& path = memory.path();
    player.setFileName(path);
    try {
        player.open();
    } catch (const std::exception&) {
        // Refused as not playable: nothing plays and no tag text comes.
        require(player.clipInfo(MediaPlayer::kClipTitle).isEmpty() &&
                    player.clipInfo(MediaPlayer::kClipAuthor).isEmpty(),
                "a refused file gives no tag text");
        require(player.fileName() == path, "a refused file keeps its name");
        player.setFileName({});
        return 0;
    }
    try {
        require(isWellFormed(player.clipInfo(MediaPlayer::kClipTitle)) &&
                    isWellFormed(player.clipInfo(MediaPlayer::kClipAuthor)),
                "tag text is well-formed");
    } catch (const std::exception&) {
        // Tags that cannot be read are the tag step's failure, reported as one.
    }
    player.setFileName({});
    decodeStretch(path);
    return 0;
}
