/*
 * Runs the index class against real files in temporary folders and checks which file it picks by
 * name, how it counts and draws lines, and how it fails. A case writes its files first, then
 * builds the index object on the folder and calls the count, which a draw takes as its argument.
 * Three outcomes are kept apart throughout: a missing index throws one type, an empty one gives no
 * count and is deleted, and one that can't be read throws another type with the system's reason.
 * The parameterised suites feed tables of cases to one test body, while the permission cases run
 * that body without root's rights.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/FirstItem.h"
#include "index/LineReader.h"
#include "index/SongIndex.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

struct VariantCase {
    const char* name;
    // Written in this order. The names differ in case alone in some rows, so those rows need a
    // file system that tells upper from lower case.
    std::vector<const char*> files;
    const char* found;  // nullptr: the index is missing

    // GoogleTest finds this overload by argument-dependent lookup and prints the case's name
    // instead of the raw bytes of the struct.
    friend void PrintTo(const VariantCase& value, std::ostream* out) { *out << value.name; }
};

class IndexNameTest : public testing::TestWithParam<VariantCase> {};

TEST_P(IndexNameTest, FindsOneCaseVariant) {
    TempFolder folder;
    for (const char* file : GetParam().files) {
        // One line per file, so a count of 1 also shows that the lines of several variants are not
        // added up. The contents are the same, so only locate() tells which variant was taken.
        folder.write(file, "x\r\n");
    }
    const SongIndex index(folder.path());
    if (GetParam().found == nullptr) {
        EXPECT_THROW(index.locate(), MissingIndexError);
        EXPECT_THROW(index.ZaehleTitel(), MissingIndexError);
    } else {
        EXPECT_EQ(index.locate(), folder.path() / GetParam().found);
        EXPECT_EQ(index.ZaehleTitel(), 1);
    }
}

// The exact spelling wins wherever it stands in the list. Without it the smallest name in byte
// order wins: 'O' (0x4F) sorts before 'o' (0x6F) and 'T' before 't', so TONLOTTO.IDX comes before
// Tonlotto.idx, and that before tonlotto.idx.
INSTANTIATE_TEST_SUITE_P(
    Variants, IndexNameTest,
    testing::Values(VariantCase{"Exact", {"TonLotto.idx"}, "TonLotto.idx"},
                    VariantCase{"ReadingSpelling", {"Tonlotto.idx"}, "Tonlotto.idx"},
                    VariantCase{"MessageSpelling", {"TONLOTTO.IDX"}, "TONLOTTO.IDX"},
                    VariantCase{"ExactBeforeOthers",
                                {"TONLOTTO.IDX", "TonLotto.idx", "tonlotto.idx"},
                                "TonLotto.idx"},
                    VariantCase{"OthersInByteOrder",
                                {"tonlotto.idx", "Tonlotto.idx", "TONLOTTO.IDX"},
                                "TONLOTTO.IDX"},
                    VariantCase{"LookAlikesAreNotTheIndex",
                                {"TonLotto.idx.bak", "xTonLotto.idx", "TonLotto.id", "TonLotto"},
                                nullptr},
                    VariantCase{"EmptyFolder", {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SongIndexCountTest, CountsLinesAsTheyStand) {
    TempFolder folder;
    // Four line ends and a last line without one give five lines. CR LF ends the first two and the
    // empty third; the lone LF stays inside the fourth, "/m/c\n.mp3", which a lone CR ends; the
    // text after it counts although nothing ends it.
    folder.write("TonLotto.idx", "/m/a.mp3\r\n/m/b.mp3\r\n\r\n/m/c\n.mp3\r/m/last.mp3");
    EXPECT_EQ(SongIndex(folder.path()).ZaehleTitel(), 4 + 1);
}

TEST(SongIndexCountTest, ZeroBytesAreDeletedAndReportedEmpty) {
    TempFolder folder;
    const auto file = folder.write("tonlotto.idx", "");
    const SongIndex index(folder.path());
    // No value, rather than 0, marks the file that was found empty; the same call has already
    // deleted it.
    EXPECT_EQ(index.ZaehleTitel(), std::nullopt);
    EXPECT_FALSE(fs::exists(file));
    // The next round finds no index, as if there had never been one.
    EXPECT_THROW(index.ZaehleTitel(), MissingIndexError);
}

TEST(SongIndexCountTest, OneLineEndIsOneEmptyLine) {
    TempFolder folder;
    // Two bytes are enough to make this a list with one empty line, so it is counted as 1 and,
    // unlike a file of zero bytes, stays on disk.
    const auto file = folder.write("TonLotto.idx", "\r\n");
    EXPECT_EQ(SongIndex(folder.path()).ZaehleTitel(), 1);
    EXPECT_TRUE(fs::exists(file));
}

// The table read ahead is only a head start: whatever happened to the file before the first
// round, that round counts and draws what the file holds then.
TEST(SongIndexReadAheadTest, FirstRoundSeesTheFileAsItIsThen) {
    // Each of the three lines ends in CR LF, so text appended later begins a fourth line instead
    // of lengthening the third.
    constexpr const char* kLines = "/m/a.mp3\r\n/m/b.mp3\r\n/m/c.mp3\r\n";
    const struct {
        const char* name;
        const char* before;  // nullptr: no index when the read ahead starts
        std::function<void(TempFolder&)> meanwhile;
        // Not looked at when missing is set; those rows hold a 0 that no check reads.
        std::optional<std::int64_t> count;  // nullopt: emptied and deleted
        bool missing;
        // Compared only when there is a count, so the rows that are emptied or missing can leave
        // it null.
        const char* firstLine;
    } cases[] = {
        {"unchanged", kLines, nullptr, 3, false, "/m/a.mp3"},
        {"grown", kLines,
         [](TempFolder& f) {
             // Append mode keeps the three lines already there, which makes 3 + 1 = 4; binary mode
             // keeps CR LF as written.
             std::ofstream(f.path() / "TonLotto.idx", std::ios::binary | std::ios::app)
                 << "/m/d.mp3\r\n";
         },
         4, false, "/m/a.mp3"},
        {"rewritten", kLines,
         [](TempFolder& f) { f.write("TonLotto.idx", "/n/x.mp3\r\n/n/y.mp3"); }, 2, false,
         "/n/x.mp3"},
        {"emptied", kLines, [](TempFolder& f) { f.write("TonLotto.idx", ""); }, std::nullopt, false,
         nullptr},
        {"deleted", kLines, [](TempFolder& f) { fs::remove(f.path() / "TonLotto.idx"); }, 0, true,
         nullptr},
        {"written after the start", nullptr, [](TempFolder& f) { f.write("TONLOTTO.IDX", kLines); },
         3, false, "/m/a.mp3"},
        {"never there", nullptr, nullptr, 0, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.before != nullptr) {
            folder.write("TonLotto.idx", c.before);
        }
        SongIndex index(folder.path());
        // Must return normally even with no index in the folder, as in the last two rows: an
        // exception here would fail the test before the count is reached.
        index.readAhead();
        // An empty std::function throws when called, so the rows with no change skip it.
        if (c.meanwhile) {
            c.meanwhile(folder);
        }
        if (c.missing) {
            EXPECT_THROW(index.ZaehleTitel(), MissingIndexError);
            continue;
        }
        const std::optional<std::int64_t> count = index.ZaehleTitel();
        EXPECT_EQ(count, c.count);
        if (count) {
            PreviousNumber previous;
            // A random value of 0.0 picks the first line. The previous number is new for each row,
            // so no earlier draw influences the pick.
            EXPECT_EQ(index.ZieheTitel(*count, previous, [] { return 0.0; }), c.firstLine);
        }
    }
}

TEST(SongIndexFailureTest, MissingIndexHasItsOwnType) {
    TempFolder folder;
    const SongIndex index(folder.path());
    PreviousNumber previous;
    EXPECT_THROW(index.ZaehleTitel(), MissingIndexError);
    EXPECT_THROW(index.ZieheTitel(3, previous, [] { return 0.5; }), MissingIndexError);
    // A draw that fails leaves the previous number unset, so it does not count as a draw that took
    // place.
    EXPECT_FALSE(previous.value.has_value());
    // A folder that does not exist is reported like a folder without an index.
    EXPECT_THROW(SongIndex(folder.path() / "gone").ZaehleTitel(), MissingIndexError);
}

struct UnreadableCase {
    const char* name;
    // Puts the index into the game's folder and returns its path.
    std::function<fs::path(const fs::path& game)> make;
    // A std::errc compares as a portable condition, so it matches the system's own error code for
    // the same reason.
    std::errc reason;
    bool asNobody;  // root could read it

    friend void PrintTo(const UnreadableCase& value, std::ostream* out) { *out << value.name; }
};

class UnreadableIndexTest : public testing::TestWithParam<UnreadableCase> {};

// An index that is there but cannot be read is neither missing nor a round to start over: both
// operations name the file and the system's reason, and leave it as it is.
TEST_P(UnreadableIndexTest, NamesTheFileAndTheReason) {
    TempFolder folder;
    const fs::path game = folder.path() / "Spiel";
    fs::create_directory(game);
    // The right to enter lets a process without privileges pass through to the game's folder
    // inside; it can't list this outer one.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_exec);
    const fs::path file = GetParam().make(game);

    // Kept as one callable so that the same checks run either directly or without privileges.
    const auto step = [&] {
        const SongIndex index(game);
        PreviousNumber previous;
        for (const auto& operation : std::vector<std::function<void()>>{
                 [&] { index.ZaehleTitel(); },
                 [&] { index.ZieheTitel(3, previous, [] { return 0.5; }); }}) {
            // Caught by hand because the error's path and code are checked too. An exception of
            // another type leaves the lambda instead of passing as the expected one.
            try {
                operation();
                ADD_FAILURE() << "read an unreadable index";
            } catch (const UnreadableIndexError& error) {
                EXPECT_EQ(error.file(), file);
                EXPECT_EQ(error.code(), GetParam().reason) << error.what();
            }
        }
    };
    if (GetParam().asNobody) {
        runUnprivileged(step);
    } else {
        step();
    }
    // One case takes away the right to enter this folder; without giving it back, a test not run
    // as root could not look up the file below.
    fs::permissions(game, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(file));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableIndexTest,
    testing::Values(UnreadableCase{"Directory",
                                   [](const fs::path& game) {
                                       // Reading a directory as a file fails for root as well, so
                                       // this case needs no change of user.
                                       fs::create_directory(game / "TonLotto.idx");
                                       return game / "TonLotto.idx";
                                   },
                                   std::errc::is_a_directory, false},
                    UnreadableCase{"NoRightToRead",
                                   [](const fs::path& game) {
                                       const fs::path file = game / "TONLOTTO.IDX";
                                       std::ofstream(file) << "/m/a.mp3\r\n";
                                       fs::permissions(file, fs::perms::owner_write);
                                       return file;
                                   },
                                   std::errc::permission_denied, true},
                    UnreadableCase{"FolderThatMayNotBeEntered",
                                   [](const fs::path& game) {
                                       std::ofstream(game / "TonLotto.idx") << "/m/a.mp3\r\n";
                                       // The file is written first, while the folder can still be
                                       // entered. With read but no execute right the names can be
                                       // listed but the entries not opened, so the index is seen
                                       // and yet fails to open.
                                       fs::permissions(
                                           game, fs::perms::owner_read | fs::perms::others_read);
                                       return game / "TonLotto.idx";
                                   },
                                   std::errc::permission_denied, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Anything but a regular file under the index's name is a failure of reading it, with the reason,
// at once: a FIFO nobody writes to is not waited for, and nothing is deleted.
class SpecialIndexTest : public testing::TestWithParam<SpecialFile> {};

TEST_P(SpecialIndexTest, IsAnotherFailureWithTheReasonAtOnce) {
    TempFolder folder;
    const fs::path file = folder.path() / "TonLotto.idx";
    makeSpecialFile(GetParam(), file);
    // A socket is refused by the system itself when it is opened.
    const std::errc reason = GetParam() == SpecialFile::Folder ? std::errc::is_a_directory
                             : GetParam() == SpecialFile::Socket
                                 ? std::errc::no_such_device_or_address
                                 : std::errc::not_supported;
    const SongIndex index(folder.path());
    PreviousNumber previous;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { index.ZaehleTitel(); },
             [&] { index.ZieheTitel(3, previous, [] { return 0.5; }); },
             [&] { LineReader reader(file); }}) {
        try {
            operation();
            ADD_FAILURE() << "read it as the index";
        } catch (const MissingIndexError&) {
            ADD_FAILURE() << "reported as missing";
        } catch (const std::system_error& error) {
            // Caught as the general system error because the bare LineReader is among the three
            // operations and has to give the same code.
            EXPECT_EQ(error.code(), reason) << error.what();
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos);
        }
    }
    // The search's first item: none.
    EXPECT_EQ(readFirstItem(folder.path()), "");
    // One limit for all the attempts together, on a clock that changes of the system time don't
    // move.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Looks at the entry itself without following a link.
    EXPECT_TRUE(fs::exists(fs::symlink_status(file)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialIndexTest,
                         testing::Values(SpecialFile::Fifo, SpecialFile::Socket,
                                         SpecialFile::CharacterDevice, SpecialFile::Folder),
                         [](const testing::TestParamInfo<SpecialFile>& info) {
                             return specialFileName(info.param);
                         });

// Counts this process's descriptors that name the file.
int openDescriptorsOn(const fs::path& file) {
    int count = 0;
    std::error_code error;
    // If the folder can't be opened, the error argument makes this an empty range and the count 0
    // instead of throwing.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        // A descriptor may be closed before its link is read; the path is then empty and matches
        // nothing. The descriptor of this listing itself names another path.
        if (fs::read_symlink(entry.path(), unreadable) == fs::absolute(file)) {
            ++count;
        }
    }
    return count;
}

TEST(SongIndexFailureTest, FileIsNeverHeldOpenBetweenOperations) {
    if (!fs::exists("/proc/self/fd")) {
        GTEST_SKIP() << "no /proc to look at open files";
    }
    TempFolder folder;
    const auto file = folder.write("TonLotto.idx", "/m/a.mp3\r\n/m/b.mp3\r\n");
    const SongIndex index(folder.path());
    PreviousNumber previous;
    // Asserted, since looking for a descriptor left open means something only after the file has
    // been read.
    ASSERT_EQ(index.ZaehleTitel(), 2);
    EXPECT_EQ(openDescriptorsOn(file), 0);
    index.ZieheTitel(2, previous, [] { return 0.9; });
    // The draw reads the file on its own, so it is checked apart from the count.
    EXPECT_EQ(openDescriptorsOn(file), 0);
}

}  // namespace
