#include <array>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QString>

#include "tests/support/AudioAnalysis.h"
#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"

// Songs on a disk whose names are not all UTF-8 or hold a line feed, listed by the real listing
// program.

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct NamedSong {
    std::string nameBytes;  // as stored on disk
    const char* caption;    // as the button shows it
    double hz;
};

using SongPair = std::array<NamedSong, 2>;

const SongPair kForeignSongs = {{
    // "Ärzte - Männer" as a system with Latin-1 names stores it: single bytes 0xC4 and 0xE4.
    {"\xC4rzte - M\xE4nner.mp3", "Ärzte - Männer", 440.0},
    {"Grönemeyer - Bochum.mp3", "Grönemeyer - Bochum", 880.0},
}};

// A line feed in a folder's name and in a song's: the index line keeps it, as its reading does.
const SongPair kLineFeedSongs = {{
    {"Mein\nOrdner/Erstes Lied.mp3", "Erstes Lied", 440.0},
    {"Zweite\nZeile.mp3", "Zweite\nZeile", 880.0},
}};

void PrintTo(const SongPair& songs, std::ostream* out) {
    *out << '"' << songs[0].caption << "\", \"" << songs[1].caption << '"';
}

class ForeignFileNameTest : public testing::TestWithParam<SongPair> {
protected:
    ~ForeignFileNameTest() override {
        // The fixture's own temporary folder cannot remove a name that is not UTF-8.
        std::error_code ignored;
        fs::remove_all(m_fx.folder() / "Musik", ignored);
    }

    void listMusic() {
        for (const NamedSong& song : m_songs) {
            fs::create_directories((m_fx.folder() / "Musik" / song.nameBytes).parent_path());
            m_fx.song("Musik/" + song.nameBytes, {.hz = song.hz, .seconds = 3.0});
        }
        QProcess listing;
        listing.setWorkingDirectory(QString::fromStdString(m_fx.folder().string()));
        listing.start(QStringLiteral(TONLOTTO_BIN_DIR "/tonlotto-list"),
                      {QString::fromStdString((m_fx.folder() / "Musik").string())});
        ASSERT_TRUE(listing.waitForFinished(30000));
        ASSERT_EQ(listing.exitCode(), 0) << listing.readAllStandardError().toStdString();
        EXPECT_EQ(m_fx.index.ZaehleTitel(), 2) << "both songs listed";
    }

    GameFixture m_fx{1.0};
    SongPair m_songs = GetParam();
};

TEST_P(ForeignFileNameTest, BothSongsListedPlayUnderReadableCaptionsAndAnswers) {
    listMusic();

    m_fx.clock.step = 0.0;
    m_fx.pump.onServe = [&] {
        if (m_fx.mp1Output->waitForFrames(44100 / 2, 5s)) {
            m_fx.clock.now += 100.0;
        }
    };
    // Each round is started the way a player goes on: the first by cmdRechts, the next by an
    // answer (here a wrong one, whose box names the song just played).
    const NamedSong* previous = nullptr;
    std::set<std::string> sounded;
    for (const double line : {0.25, 0.75, 0.25}) {
        // Candidates: the drawn line, the other one, the drawn one again; the first one plays.
        m_fx.random.queue = {line, 1.0 - line, line, 0.1};
        m_fx.mp1Output->clearRecording();
        m_fx.boxes.shown.clear();
        if (previous == nullptr) {
            m_fx.clickRechts();
        } else {
            m_fx.clickAnswer(2);
            ASSERT_EQ(m_fx.boxes.shown.size(), 1u);
            const QString told = m_fx.boxes.shown[0].text;
            EXPECT_TRUE(
                told.contains(QString::fromUtf8(previous->caption) + QStringLiteral(".mp3")))
                << told.toStdString();
        }

        const std::string played = m_fx.mp1.fileName();
        const NamedSong* song = nullptr;
        for (const NamedSong& each : m_songs) {
            if (played == (m_fx.folder() / "Musik" / each.nameBytes).string()) {
                song = &each;
            }
        }
        ASSERT_NE(song, nullptr) << "played a path that names no song: " << played;
        sounded.insert(song->caption);
        EXPECT_EQ(m_fx.state().titel(1), played) << "the bytes reach the player unchanged";
        EXPECT_NEAR(dominantFrequencyHz(m_fx.mp1Output->recording(), 4410, 44100 / 4), song->hz,
                    10.0)
            << song->caption << " sounds";
        EXPECT_EQ(answerButton(m_fx.form, 1)->text(), QString::fromUtf8(song->caption));
        const std::set<QString> captions = {answerButton(m_fx.form, 1)->text(),
                                            answerButton(m_fx.form, 2)->text()};
        EXPECT_EQ(captions, (std::set<QString>{QString::fromUtf8(m_songs[0].caption),
                                               QString::fromUtf8(m_songs[1].caption)}));
        previous = song;
    }
    m_fx.pump.onServe = nullptr;
    // Each line played in its own round: no round had to start over with another line.
    EXPECT_EQ(sounded, (std::set<std::string>{m_songs[0].caption, m_songs[1].caption}));
}

INSTANTIATE_TEST_SUITE_P(LatinOneAndUtf8, ForeignFileNameTest, testing::Values(kForeignSongs));
INSTANTIATE_TEST_SUITE_P(LineFeeds, ForeignFileNameTest, testing::Values(kLineFeedSongs));

}  // namespace
