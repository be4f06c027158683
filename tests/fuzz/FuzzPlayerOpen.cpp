// Fuzzes the player's open path on arbitrary bytes as a song file: load, read both tag texts,
// decode a short stretch into the capturing output, halt and unload. A refused file is fine; a
// crash, a hang, a leak or undefined behaviour is not.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "player/CaptureOutput.h"
#include "player/MediaPlayer.h"
#include "tests/support/TempFolder.h"

namespace {

// One player for the whole run, as the game keeps mp1 for all its rounds.
struct PlayerUnderTest {
    PlayerUnderTest()
        : output(new CaptureOutput(50.0)), player(std::unique_ptr<AudioOutput>(output)) {}
    TempFolder folder;
    CaptureOutput* output;  // owned by player
    MediaPlayer player;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PlayerUnderTest subject;
    const std::string path = (subject.folder.path() / "song.mp3").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    MediaPlayer& player = subject.player;
    try {
        player.setFileName(path);
    } catch (const std::exception&) {
        // Refused as not playable: nothing plays and no tag text comes.
        if (!player.clipInfo(MediaPlayer::kClipTitle).isEmpty() ||
            !player.clipInfo(MediaPlayer::kClipAuthor).isEmpty() || player.fileName() != path) {
            std::fprintf(stderr, "a refused file left tag text or lost its name\n");
            std::abort();
        }
        player.setFileName({});
        return 0;
    }
    (void)player.clipInfo(MediaPlayer::kClipTitle);
    (void)player.clipInfo(MediaPlayer::kClipAuthor);
    subject.output->clearRecording();
    player.play();
    // A short stretch: up to 4096 frames, or what the clip holds within 20 ms of real time.
    subject.output->waitForFrames(4096, std::chrono::milliseconds(20));
    player.halt();
    player.setFileName({});
    return 0;
}
