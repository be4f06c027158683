// OpenSongChild SONG
// Opens the song as the game's player does and prints "plays", or the failure: "missing
// decoders: " or "not playable: " and its text. The game's modules are looked for beside wherever
// this program lies, so a copy of it shows a game installed without them.

#include <cstdio>
#include <exception>

#include "player/decode/OpenAudioStream.h"
#include "player/MediaPlayer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    try {
        openAudioStream(argv[1]);
        std::puts("plays");
    } catch (const MissingDecoders& failure) {
        std::printf("missing decoders: %s\n", failure.what());
    } catch (const std::exception& failure) {
        std::printf("not playable: %s\n", failure.what());
    }
    return 0;
}
