#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <QProcess>

#include "tests/support/Mp3Fixtures.h"
#include "tests/support/SoundFileFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// What the game's player makes of a song, opened by a copy of OpenSongChild at `program`.
std::string openedBy(const fs::path& program, const fs::path& song) {
    QProcess child;
    child.start(QString::fromStdString(program.string()), {QString::fromStdString(song.string())});
    EXPECT_TRUE(child.waitForFinished(60'000)) << program;
    return child.readAllStandardOutput().trimmed().toStdString();
}

// A game copied without its FFmpeg module, or with the module damaged.
struct Installation {
    const char* name;
    // Bytes written where the module belongs; nullptr: nothing is there.
    const char* moduleBytes;
    // What the failure says of the module after its path; the loader's own words may follow.
    const char* moduleFailure;
};

class MissingDecodersTest : public ::testing::TestWithParam<Installation> {};

TEST_P(MissingDecodersTest, OtherFormatsNameTheMissingModuleAndMp3Plays) {
    const Installation& installation = GetParam();
    TempFolder game;
    const fs::path program = game.path() / "bin" / "OpenSongChild";
    const fs::path moduleFolder = game.path() / "bin" / TONLOTTO_MODULE_DIR_FROM_PROGRAM;
    const fs::path module = (moduleFolder / "libtonlotto-ffmpeg.so").lexically_normal();
    fs::create_directories(program.parent_path());
    fs::create_directories(moduleFolder);
    fs::copy_file(fs::path(TONLOTTO_BIN_DIR) / "OpenSongChild", program);
    if (installation.moduleBytes != nullptr) {
        std::ofstream(module, std::ios::binary) << installation.moduleBytes;
    }
    const fs::path flac = makeToneSoundFile(game.path(), "Flac.mp3", SoundFileKind::Flac);
    const fs::path mp3 = makeToneMp3(game.path(), "Song.mp3");

    // The game installed whole, from the build tree, is the peer: there the FLAC plays.
    ASSERT_EQ(openedBy(fs::path(TONLOTTO_BIN_DIR) / "OpenSongChild", flac), "plays");
    const std::string opened = openedBy(program, flac);
    const std::string head = "missing decoders: Die Decoder für dieses Format fehlen: das Modul " +
                             module.string() + installation.moduleFailure;
    const std::string tail = " (Datei " + flac.string() + ").";
    EXPECT_EQ(opened.substr(0, head.size()), head) << opened;
    EXPECT_TRUE(opened.ends_with(tail)) << opened;
    EXPECT_EQ(openedBy(program, mp3), "plays");
}

INSTANTIATE_TEST_SUITE_P(Installations, MissingDecodersTest,
                         ::testing::Values(Installation{"Missing", nullptr, " fehlt"},
                                           Installation{"Damaged", "not a library",
                                                        " lässt sich nicht laden ("}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
