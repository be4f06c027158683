// Writes the fuzzers' seed corpora into the folder given, one folder per fuzzer, made from the
// game's own kinds of input (listing lines, tagged MP3 tones, and the WAV, FLAC and Ogg songs that
// may sit under an .mp3 name). They join the corpora kept in the source tree, so that a fuzzer
// always starts from the shapes the game's tests make today.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "tests/support/Mp3Fixtures.h"
#include "tests/support/SoundFileFixtures.h"

namespace {

namespace fs = std::filesystem;

void writeSeed(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Index files as listings write them, and their odd shapes.
const std::vector<std::string> kIndexes = {
    "",
    "\r\n",
    "C:\\MP3\\Abba\\Waterloo.mp3\r\nC:\\MP3\\M\x81nchen.mp3\r\n",
    "C:\\MP3\\\x8E\x99\x9A\x84\x94\x81\xE1.mp3\r\nC:\\MP3\\caf\x82.mp3",
    "/home/spieler/Musik/Grö\xC3\x9F\x65.mp3\r\n/home/spieler/Musik/\xE2\x82\xAC.mp3\r\n",
    "a\rb\nc\r\n\r\r\n\n",
    "(keine Dateien)\r\n",
    "   C:\\Lied, mit Komma.mp3\r\nzweite\r\n",
    "\xF0\x9F\x8E\xB5\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\r\n",
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: FuzzSeeds CORPUS-FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    int n = 0;
    for (const std::string& index : kIndexes) {
        const std::string name = "seed" + std::to_string(n++);
        writeSeed(root / "FuzzFirstItem", name, index);
        // The table's piece size and part count, then the cut and the draw, lead each input of
        // the line fuzzer: 64-byte pieces in four parts, and single bytes in one.
        writeSeed(root / "FuzzIndexLines", name, std::string("\xFF\x01", 2) + index);
        writeSeed(root / "FuzzIndexLines", name + "-small-blocks",
                  std::string("\x00\x02", 2) + index);
    }

    const fs::path songs = root / "songs";
    fs::create_directories(songs);
    const std::vector<std::pair<ToneShape, TagContent>> tones = {
        {{440.0, 0.2}, {}},
        {{523.0, 0.2, 0.0, 22050, 1}, {"Interpret", "Titel", TagKind::Id3v2}},
        {{660.0, 0.2, 0.05, 44100, 2}, {"Ärzte", "Schrei nach Liebe", TagKind::Id3v2Utf16}},
        {{330.0, 0.2, 0.0, 32000, 2}, {"", "Nur Titel", TagKind::Id3v1}},
        {{880.0, 0.2, 0.0, 48000, 1}, {"Nur Interpret", "", TagKind::Ape}},
        {{440.0, 0.3, 0.0, 44100, 2, 0.0, true}, {"VBR", "Stück", TagKind::Id3v2, 600}},
    };
    for (const auto& [tone, tags] : tones) {
        const std::string name = "seed" + std::to_string(n++) + ".mp3";
        const fs::path song = makeToneMp3(songs, name, tone, tags);
        for (const char* fuzzer : {"FuzzPlayerOpen", "FuzzClipTags"}) {
            fs::create_directories(root / fuzzer);
            fs::copy_file(song, root / fuzzer / name, fs::copy_options::overwrite_existing);
        }
    }
    struct OtherSong {
        SoundFileKind kind;
        ToneShape tone;
        TagPlace tags = TagPlace::OwnTags;
    };
    // Short enough to stay under the fuzzer's input size limit.
    const std::vector<OtherSong> others = {
        {SoundFileKind::Wav, {440.0, 0.1, 0.02, 22050, 1}},
        {SoundFileKind::Wav, {523.0, 0.05, 0.0, 8000, 6}},
        {SoundFileKind::Flac, {660.0, 0.2, 0.05, 44100, 2}},
        {SoundFileKind::Flac, {330.0, 0.1, 0.0, 16000, 1}, TagPlace::Id3v2Ahead},
        {SoundFileKind::OggVorbis, {440.0, 0.3, 0.05, 44100, 2}},
        {SoundFileKind::OggVorbis, {880.0, 0.2, 0.0, 48000, 3}},
        {SoundFileKind::OggOpus, {440.0, 0.3, 0.05, 48000, 2}},
        {SoundFileKind::OggOpus, {523.0, 0.2, 0.0, 16000, 1}},
        {SoundFileKind::OggOpus, {660.0, 0.1, 0.0, 48000, 2}, TagPlace::Id3v2Ahead},
        {SoundFileKind::AacM4a, {440.0, 0.2, 0.0, 44100, 2}},
        {SoundFileKind::AdtsAac, {523.0, 0.2, 0.0, 22050, 1}},
        {SoundFileKind::AlacM4a, {660.0, 0.1, 0.0, 16000, 2}},
        {SoundFileKind::Wma, {330.0, 0.2, 0.0, 22050, 1}},
        {SoundFileKind::ChainedOgg, {880.0, 0.3, 0.0, 22050, 2}},
    };
    for (const OtherSong& other : others) {
        const std::string name = "seed" + std::to_string(n++) + ".mp3";
        const fs::path song = makeToneSoundFile(songs, name, other.kind, other.tone, "Interpret",
                                                "Titel", other.tags);
        for (const char* fuzzer : {"FuzzPlayerOpen", "FuzzClipTags"}) {
            fs::copy_file(song, root / fuzzer / name, fs::copy_options::overwrite_existing);
        }
    }
    // A tag of 50 000 frames ahead of the audio: the open path reads its bytes once, so a reader
    // that handles each frame again (libmpg123's parse, seconds long) shows as a timeout.
    const fs::path manyFrames =
        makeManyFramesMp3(songs, "many-frames.mp3", 50'000, {440.0, 0.2, 0.0, 44100, 2}, "Titel");
    fs::copy_file(manyFrames, root / "FuzzPlayerOpen" / "many-frames.mp3",
                  fs::copy_options::overwrite_existing);
    fs::remove_all(songs);
    return 0;
}
