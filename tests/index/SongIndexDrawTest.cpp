/*
 * Draws lines from a small TonLotto.idx with scripted chances, so that each draw has one right
 * answer. ZaehleTitel counts the lines; ZieheTitel takes that count, the number drawn before and a
 * source of chances, and returns the line it lands on. The caller holds both the count and the
 * PreviousNumber, so either can be out of step with the file, and several tests rewrite the file
 * between count and draw to fix what comes back then.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/SongIndex.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/TempFolder.h"

namespace {

const char* const kFiveLines = "/m/1.mp3\r\n/m/2.mp3\r\n/m/3.mp3\r\n/m/4.mp3\r\n/m/5.mp3\r\n";

class SongIndexDrawTest : public testing::Test {
protected:
    // Each call writes the same file in m_folder, so a second call also changes the file under an
    // index made earlier.
    SongIndex indexWith(const std::string& bytes) {
        m_folder.write("TonLotto.idx", bytes);
        return SongIndex(m_folder.path());
    }
    // The closure holds a pointer to the fixture and asks m_random at each draw, so it follows
    // whatever script() set last.
    std::function<double()> source() {
        return [this] { return m_random.next(); };
    }
    // Replaces the chances that are left instead of adding to them; the counter m_random.draws is
    // not touched.
    void script(std::initializer_list<double> draws) { m_random.queue = draws; }

    TempFolder m_folder;
    ScriptedRandom m_random;
    PreviousNumber m_previous;
};

struct NumberCase {
    double r;
    const char* line;
};

TEST_F(SongIndexDrawTest, LineNumberIsWholePartOfNTimesRPlusOne) {
    const SongIndex index = indexWith(kFiveLines);
    for (const NumberCase& draw :
         {NumberCase{0.0, "/m/1.mp3"}, NumberCase{0.1999, "/m/1.mp3"}, NumberCase{0.2, "/m/2.mp3"},
          NumberCase{0.5, "/m/3.mp3"}, NumberCase{0.7999, "/m/4.mp3"}, NumberCase{0.8, "/m/5.mp3"},
          NumberCase{0.999999999, "/m/5.mp3"}}) {
        PreviousNumber fresh;
        script({draw.r});
        EXPECT_EQ(index.ZieheTitel(5, fresh, source()), draw.line) << "r = " << draw.r;
    }
}

TEST_F(SongIndexDrawTest, RedrawsWhileTheNumberRepeatsAndStoresTheNewOne) {
    const SongIndex index = indexWith(kFiveLines);
    // For five lines these give the numbers 3, 3, 3, 3 and 1: 0.55 is 2.75 + 1 and 0.41 is 2.05 +
    // 1, both with whole part 3.
    script({0.5, 0.5, 0.55, 0.41, 0.1});
    EXPECT_EQ(index.ZieheTitel(5, m_previous, source()), "/m/3.mp3");
    EXPECT_EQ(m_previous.value, 3);
    // Three draws give 3 again; the fourth differs and ends the redraw.
    EXPECT_EQ(index.ZieheTitel(5, m_previous, source()), "/m/1.mp3");
    EXPECT_EQ(m_previous.value, 1);
    EXPECT_EQ(m_random.draws, 5);
}

TEST_F(SongIndexDrawTest, FirstDrawOfARunIsNeverRejected) {
    const SongIndex index = indexWith(kFiveLines);
    script({0.5});
    EXPECT_EQ(index.ZieheTitel(5, m_previous, source()), "/m/3.mp3");
    EXPECT_EQ(m_random.draws, 1);
}

TEST_F(SongIndexDrawTest, WithTwoLinesCandidatesOneAndThreeAreTheSame) {
    const SongIndex index = indexWith("/m/a.mp3\r\n/m/b.mp3\r\n");
    ASSERT_EQ(index.ZaehleTitel(), 2);
    // The numbers are 1, then 1, 1 and 2, then 1. A draw is compared only with the one directly
    // before it, so with two lines the draws must alternate and the third repeats the first.
    script({0.3, 0.4, 0.2, 0.9, 0.0});
    EXPECT_EQ(index.ZieheTitel(2, m_previous, source()), "/m/a.mp3");
    EXPECT_EQ(index.ZieheTitel(2, m_previous, source()), "/m/b.mp3");
    EXPECT_EQ(index.ZieheTitel(2, m_previous, source()), "/m/a.mp3");
}

TEST_F(SongIndexDrawTest, PreviousNumberSurvivesARestartOfTheRound) {
    const SongIndex index = indexWith(kFiveLines);
    script({0.1, 0.3, 0.5});
    for (int candidate = 0; candidate < 3; ++candidate) {
        index.ZieheTitel(5, m_previous, source());
    }
    ASSERT_EQ(m_previous.value, 3);
    // The round starts over after a failure: it counts again and keeps the previous number.
    ASSERT_EQ(index.ZaehleTitel(), 5);
    script({0.5, 0.9});
    EXPECT_EQ(index.ZieheTitel(5, m_previous, source()), "/m/5.mp3");
}

TEST_F(SongIndexDrawTest, SingleLineIndexGivesThatLineThreeTimes) {
    for (const std::string bytes : {"/m/only.mp3\r\n", "/m/only.mp3", "\r\n"}) {
        const SongIndex index = indexWith(bytes);
        PreviousNumber previous;
        ASSERT_EQ(index.ZaehleTitel(), 1);
        // Without a CR, find returns npos and substr keeps the whole text. A lone CR LF counts as
        // one line, an empty one.
        const std::string line = bytes.substr(0, bytes.find('\r'));
        // With one line the number is 1 at every draw, so redrawing on a repeat could never end;
        // here the repeat has to be accepted.
        for (int candidate = 0; candidate < 3; ++candidate) {
            EXPECT_EQ(index.ZieheTitel(1, previous, source()), line);
        }
        EXPECT_EQ(previous.value, 1);
    }
}

TEST_F(SongIndexDrawTest, LastLineWithoutLineEndIsDrawnLikeTheOthers) {
    const SongIndex index = indexWith("/m/a.mp3\r\n/m/b.mp3");
    script({0.9});
    EXPECT_EQ(index.ZieheTitel(2, m_previous, source()), "/m/b.mp3");
}

TEST_F(SongIndexDrawTest, ShrunkFileGivesItsLastLine) {
    const SongIndex index = indexWith(kFiveLines);
    ASSERT_EQ(index.ZaehleTitel(), 5);
    m_folder.write("TonLotto.idx", "/m/1.mp3\r\n/m/2.mp3\r\n");
    // The chances give 5 and 4, both past the two lines that are left, so both end on the last
    // one. The stored number is the one drawn, 4, and not the position of the line returned.
    script({0.9, 0.7});
    EXPECT_EQ(index.ZieheTitel(5, m_previous, source()), "/m/2.mp3");
    EXPECT_EQ(index.ZieheTitel(5, m_previous, source()), "/m/2.mp3");
    EXPECT_EQ(m_previous.value, 4);
}

TEST_F(SongIndexDrawTest, EmptiedFileGivesTheLineReadBefore) {
    const SongIndex index = indexWith(kFiveLines);
    ASSERT_EQ(index.ZaehleTitel(), 5);
    m_folder.write("TonLotto.idx", "");
    script({0.0});
    EXPECT_EQ(index.ZieheTitel(5, m_previous, source()), "/m/5.mp3") << "the count's last line";

    m_folder.write("TonLotto.idx", kFiveLines);
    script({0.3});
    EXPECT_EQ(index.ZieheTitel(5, m_previous, source()), "/m/2.mp3");
    m_folder.write("TonLotto.idx", "");
    script({0.9});
    EXPECT_EQ(index.ZieheTitel(5, m_previous, source()), "/m/2.mp3") << "the previous candidate";
}

TEST_F(SongIndexDrawTest, DrawnLineIsDecoded) {
    // 0x81 is ü in the DOS code pages 437 and 850 and comes out as its UTF-8 bytes C3 BC. The
    // second line is valid UTF-8 already and stays, so both give the same text.
    const SongIndex index = indexWith("/m/M\x81nchen.mp3\r\n/m/M\xC3\xBCnchen.mp3\r\n");
    script({0.0, 0.9});
    EXPECT_EQ(index.ZieheTitel(2, m_previous, source()), "/m/M\xC3\xBCnchen.mp3");
    EXPECT_EQ(index.ZieheTitel(2, m_previous, source()), "/m/M\xC3\xBCnchen.mp3");
}

TEST_F(SongIndexDrawTest, LongIndexReachesItsLastLine) {
    std::string bytes;
    for (int line = 1; line <= 20000; ++line) {
        bytes += "/home/spieler/Musik/Interpret " + std::to_string(line) + "/Titel.mp3\r\n";
    }
    const SongIndex index = indexWith(bytes);
    ASSERT_EQ(index.ZaehleTitel(), 20000);
    // 20000 * 0.99999 + 1 is 20000.8, the last line; 0.5 gives exactly 10001.
    script({0.99999, 0.5});
    EXPECT_EQ(index.ZieheTitel(20000, m_previous, source()),
              "/home/spieler/Musik/Interpret 20000/Titel.mp3");
    EXPECT_EQ(index.ZieheTitel(20000, m_previous, source()),
              "/home/spieler/Musik/Interpret 10001/Titel.mp3");
}

struct ForeignNameCase {
    const char* name;
    std::string fileOnDisk;  // in the folder; empty: none
    std::string line;        // in the folder
    std::string drawn;       // in the folder; empty: names no file
};

// A line that is not UTF-8 is the path byte for byte when exactly that file exists; any other
// line reads as before.
TEST_F(SongIndexDrawTest, LineThatIsNotUtf8NamesTheFileWithThoseBytes) {
    for (const ForeignNameCase& each : {
             ForeignNameCase{"Latin1FileExists", "\xC4rzte.mp3", "\xC4rzte.mp3", "\xC4rzte.mp3"},
             ForeignNameCase{"NoSuchFileIsOldListing", "", "M\x81nchen.mp3", "M\xC3\xBCnchen.mp3"},
             ForeignNameCase{"OnlyTheDecodedNameExists", "M\xC3\xBCnchen.mp3", "M\x81nchen.mp3",
                             "M\xC3\xBCnchen.mp3"},
             ForeignNameCase{"Utf8LineAsItStands", "", "Gr\xC3\xB6nemeyer.mp3",
                             "Gr\xC3\xB6nemeyer.mp3"},
             // A name holds no NUL byte: the part before it names some other file, as it
             // stands and decoded.
             ForeignNameCase{"NulBytePartNamesNoFile", "\xC4rzte.mp3",
                             std::string("\xC4rzte.mp3\0\x81", 11), ""},
         }) {
        // The songs lie apart from the index in a new folder for each row, so the only file that
        // can be found is the one the row names.
        TempFolder songs;
        if (!each.fileOnDisk.empty()) {
            songs.write(each.fileOnDisk, "x");
        }
        const std::string prefix = songs.path().string() + "/";
        const SongIndex index = indexWith(prefix + each.line + "\r\n");
        PreviousNumber fresh;
        script({0.5});
        EXPECT_EQ(index.ZieheTitel(1, fresh, source()),
                  each.drawn.empty() ? std::string() : prefix + each.drawn)
            << each.name;
    }
}

struct NoFileCase {
    const char* name;
    std::string line;
    bool namesAFile;
};

// A line that cannot name a file (a NUL byte in it, or longer than the longest path the system
// opens) is no candidate, wherever it stands; the lines around it are drawn as they are.
TEST_F(SongIndexDrawTest, LineThatCannotNameAFileIsNoCandidate) {
    const std::string longest(IndexLines::kLongestLineBytes, 'a');
    for (const NoFileCase& each : {
             NoFileCase{"LongestPath", longest, true},
             NoFileCase{"OneByteLonger", longest + "a", false},
             NoFileCase{"NotUtf8OneByteLonger", longest + "\x81", false},
             NoFileCase{"Megabyte", std::string(1 << 20, 'a'), false},
             NoFileCase{"NulInside", std::string("/m/good.mp3\0/anders/Schlager.mp3", 32), false},
             NoFileCase{"NulFirst", std::string("\0/m/good.mp3", 12), false},
             NoFileCase{"NulLast", std::string("/m/good.mp3\0", 12), false},
         }) {
        for (const bool last : {false, true}) {
            // Last: without a line end, where the table's end is the line's end.
            const SongIndex index =
                indexWith("/m/1.mp3\r\n" + each.line + (last ? "" : "\r\n/m/3.mp3\r\n"));
            // The line that names no file still counts, so the numbers of the lines around it do
            // not shift.
            const int n = last ? 2 : 3;
            ASSERT_EQ(index.ZaehleTitel(), n) << each.name;
            PreviousNumber fresh;
            script({0.0, (1.5 / n), 0.0});
            EXPECT_EQ(index.ZieheTitel(n, fresh, source()), "/m/1.mp3") << each.name;
            EXPECT_EQ(index.ZieheTitel(n, fresh, source()), each.namesAFile ? each.line : "")
                << each.name << (last ? " as the last line" : "");
            EXPECT_EQ(index.ZieheTitel(n, fresh, source()), "/m/1.mp3") << each.name;
        }
    }
}

}  // namespace
