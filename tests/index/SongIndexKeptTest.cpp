/*
 * Looks for answers that a SongIndex gives from memory although the file has changed. Each change
 * case lets one object count and draw all lines, changes the file, and then has observe() put the
 * same questions to that object and to one built afterwards; the two records must be equal, so no
 * expected lines are written out. One further test compares the draws from an index of at least 9
 * MiB with what LineReader reads, and another makes a rewrite that inode, size and times do not
 * show.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "index/SongIndex.h"
#include "tests/index/FileBytes.h"
#include "tests/index/ReaderLines.h"
#include "tests/support/TempFolder.h"

// One index object is kept over a change of the file and must answer exactly as a fresh object
// that reads the file as it is now.

namespace {

namespace fs = std::filesystem;

std::string numberedLines(int first, int count, const char* lineEnd = "\r\n") {
    std::string bytes;
    for (int line = first; line < first + count; ++line) {
        bytes += "/musik/lied " + std::to_string(line) + ".mp3" + lineEnd;
    }
    return bytes;
}

void append(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

// Writes bytes at offset without truncating, so the file keeps its inode.
void overwrite(const fs::path& file, std::streamoff offset, const std::string& bytes) {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    // Bytes that reach past the end make the file longer, so a caller that wants the size kept
    // must stay inside it.
    out.seekp(offset);
    out << bytes;
}

// Rewrites the file in place and sets its modification time back, as if the rewrite had fallen
// into the same tick of the file system's clock.
void rewriteKeepingTime(const fs::path& file, std::streamoff offset, const std::string& bytes) {
    const auto modified = fs::last_write_time(file);
    overwrite(file, offset, bytes);
    // This sets back the modification time only; the change time is kept by the system and cannot
    // be set this way.
    fs::last_write_time(file, modified);
}

struct Observed {
    bool missing = false;
    std::optional<std::int64_t> count;
    // Stays empty when the file is missing or empty, since observe() then skips these draws.
    std::vector<std::string> drawnWithOldCount;  // the round counted before the change
    std::vector<std::string> drawnWithNewCount;
    // Asking can itself remove the file, when the index is empty, so what is left on disk belongs
    // to the answer.
    bool fileLeft = false;

    bool operator==(const Observed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Observed& seen) {
    out << (seen.missing ? "missing" : "present") << ", count "
        << (seen.count ? std::to_string(*seen.count) : "none") << ", lines";
    for (const auto& line : seen.drawnWithOldCount) {
        out << " [" << line << "]";
    }
    out << " /";
    for (const auto& line : seen.drawnWithNewCount) {
        out << " [" << line << "]";
    }
    return out << (seen.fileLeft ? ", file left" : ", file gone");
}

// Every line number from 1 to n, each drawn by a chance that lands on it.
std::vector<std::string> drawEach(const SongIndex& index, std::int64_t n) {
    std::vector<std::string> lines;
    for (std::int64_t z = 1; z <= n; ++z) {
        // The source below gives the same chance for ever, so a previous number carried over from
        // a draw of the same line would make the redraw endless.
        PreviousNumber previous;
        // Aims at the middle of the line's share, away from rounding at its edges: for z = 3 and n
        // = 12, r is 2.5 / 12 and n * r + 1 is 3.5, whole part 3.
        const double r = (static_cast<double>(z) - 0.5) / static_cast<double>(n);
        lines.push_back(index.ZieheTitel(n, previous, [r] { return r; }));
    }
    return lines;
}

Observed observe(const SongIndex& index, const fs::path& file, std::int64_t oldCount) {
    Observed seen;
    try {
        // Drawing with the count from before: a shrunk file gives its last line instead.
        if (fs::exists(file) && fs::file_size(file) > 0) {
            // These draws come before the new count, so the object meets the changed file in a
            // draw first. An empty file is left out because a draw then gives the line read
            // before, which a fresh object does not have.
            seen.drawnWithOldCount = drawEach(index, oldCount);
        }
        seen.count = index.ZaehleTitel();
        if (seen.count) {
            seen.drawnWithNewCount = drawEach(index, *seen.count);
        }
    } catch (const MissingIndexError&) {
        seen.missing = true;
    }
    seen.fileLeft = fs::exists(file);
    return seen;
}

struct ChangeCase {
    const char* name;
    std::string before;
    std::function<void(const fs::path& file, const fs::path& folder)> change;

    // GoogleTest finds this by argument lookup and prints the name in place of the whole value.
    friend void PrintTo(const ChangeCase& value, std::ostream* out) { *out << value.name; }
};

const std::string kTwelveLines = numberedLines(1, 12);

std::vector<ChangeCase> changeCases() {
    return {
        {"Unchanged", kTwelveLines, [](const fs::path&, const fs::path&) {}},
        {"AppendedWholeLines", kTwelveLines,
         [](const fs::path& file, const fs::path&) { append(file, numberedLines(13, 5)); }},
        {"AppendedWithoutFinalLineEnd", kTwelveLines,
         [](const fs::path& file, const fs::path&) { append(file, "/musik/halb"); }},
        {"HalfLineCompleted", kTwelveLines + "/musik/hal",
         [](const fs::path& file, const fs::path&) { append(file, "b.mp3\r\n/musik/x.mp3\r\n"); }},
        {"LfCompletesTheCrBefore", kTwelveLines + "/musik/cr.mp3\r",
         [](const fs::path& file, const fs::path&) { append(file, "\n/musik/lf.mp3"); }},
        {"LineAfterALoneCr", kTwelveLines + "/musik/cr.mp3\r",
         [](const fs::path& file, const fs::path&) { append(file, "/musik/neu.mp3"); }},
        {"SameSizeRewrittenAtTheEnd", kTwelveLines,
         [](const fs::path& file, const fs::path&) {
             // Eight bytes are written nine before the end, so the size stays at 231 and the old
             // final LF is left over behind them. The last line falls apart into several.
             rewriteKeepingTime(file, static_cast<std::streamoff>(kTwelveLines.size() - 9),
                                "X\r\n\r\nY\r\n");
         }},
        {"SameSizeRewrittenAtTheHead", kTwelveLines,
         [](const fs::path& file, const fs::path&) {
             rewriteKeepingTime(file, 0, "/a\r\n/b\r\n");
         }},
        {"SameSizeRewrittenInTheMiddle", kTwelveLines,
         [](const fs::path& file, const fs::path&) {
             rewriteKeepingTime(file, static_cast<std::streamoff>(kTwelveLines.size() / 2),
                                "\r\r\r\r");
         }},
        {"Shrunk", kTwelveLines,
         [](const fs::path& file, const fs::path&) {
             // Five lines are 95 bytes, so the cut at 99 leaves a sixth line of four bytes without
             // a line end.
             fs::resize_file(file, numberedLines(1, 5).size() + 4);
         }},
        {"RewrittenLongerInPlace", kTwelveLines,
         [](const fs::path& file, const fs::path&) {
             // 20 lines of 20 bytes are 400 and overrun the old 231. By inode and size this looks
             // like an append, but none of the old lines is left.
             overwrite(file, 0, numberedLines(100, 20, "\r"));
         }},
        {"ReplacedByRename", kTwelveLines,
         [](const fs::path& file, const fs::path& folder) {
             const fs::path other = folder / "neu.idx";
             std::ofstream(other, std::ios::binary) << numberedLines(50, 12, "\r");
             fs::rename(other, file);
         }},
        {"ReplacedByRenameWithMoreLines", kTwelveLines,
         [](const fs::path& file, const fs::path& folder) {
             // The new file begins with the same twelve lines, so it reads like an append although
             // it is another file.
             const fs::path other = folder / "neu.idx";
             std::ofstream(other, std::ios::binary) << kTwelveLines << numberedLines(50, 3);
             fs::rename(other, file);
         }},
        {"Deleted", kTwelveLines, [](const fs::path& file, const fs::path&) { fs::remove(file); }},
        {"Emptied", kTwelveLines,
         [](const fs::path& file, const fs::path&) { fs::resize_file(file, 0); }},
    };
}

class SongIndexKeptTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(SongIndexKeptTest, AnswersAsAFreshObjectAfterTheChange) {
    TempFolder folder;
    const fs::path file = folder.write("TonLotto.idx", GetParam().before);
    const SongIndex kept(folder.path());
    const std::optional<std::int64_t> oldCount = kept.ZaehleTitel();
    ASSERT_TRUE(oldCount);
    // Has the object read every line before the change, so that anything it remembers is filled.
    drawEach(kept, *oldCount);

    GetParam().change(file, folder.path());
    // Taken before the kept object looks at the file, because its count may delete an empty index.
    const bool existed = fs::exists(file);
    const std::string bytes = existed ? readBytes(file) : std::string();

    const Observed byKept = observe(kept, file, *oldCount);
    // What the kept object deleted (an empty index) is put back for the fresh one.
    if (existed && !fs::exists(file)) {
        folder.write("TonLotto.idx", bytes);
    }
    // The fresh object is built only now, after the change, so it cannot hold anything from
    // before.
    const Observed byFresh = observe(SongIndex(folder.path()), file, *oldCount);
    EXPECT_EQ(byKept, byFresh);
}

INSTANTIATE_TEST_SUITE_P(Changes, SongIndexKeptTest, testing::ValuesIn(changeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An index large enough to be read in several pieces at once, with every kind of line end, drawn
// where the pieces may meet.
TEST(SongIndexLargeTest, IndexReadInPiecesSplitsAsTheReader) {
    TempFolder folder;
    std::string bytes;
    // Only CR and CR LF end a line. In the third kind the first LF therefore belongs to the text
    // of the line, and the fourth ends the line at the first CR and adds an empty line.
    const char* const kEnds[] = {"\r\n", "\r", "\n\r\n", "\r\r\n"};
    for (int line = 0; bytes.size() < 9 * 1024 * 1024; ++line) {
        bytes += "/musik/ordner " + std::to_string(line % 977) + "/lied " + std::to_string(line) +
                 ".mp3" + kEnds[line % 4];
    }
    const fs::path file = folder.write("TonLotto.idx", bytes);

    const auto [lines, starts] = readerLines(file);
    const auto n = static_cast<std::int64_t>(lines.size());

    const SongIndex index(folder.path());
    ASSERT_EQ(index.ZaehleTitel(), n);
    std::set<std::int64_t> wanted = {0, n - 1};
    for (int pieces = 2; pieces <= 8; ++pieces) {
        for (int piece = 1; piece < pieces; ++piece) {
            // Byte offset at which equal pieces would meet: for two pieces of 9 MiB in all,
            // 4718592.
            const auto meet = static_cast<std::int64_t>(bytes.size()) * piece / pieces;
            // The first line that starts after the meeting point, so the line holding that byte is
            // the one before. The search relies on starts being in ascending order. The range from
            // three before to two after covers both sides, and clamp keeps it inside the file.
            const auto line = std::upper_bound(starts.begin(), starts.end(), meet) - starts.begin();
            for (std::int64_t near = line - 3; near <= line + 2; ++near) {
                wanted.insert(std::clamp<std::int64_t>(near, 0, n - 1));
            }
        }
    }
    for (const std::int64_t line : wanted) {
        PreviousNumber previous;
        // line counts from 0 here, while the draw counts from 1: n * r + 1 is line + 1.5, which
        // gives number line + 1 and so lines[line].
        const double r = (static_cast<double>(line) + 0.5) / static_cast<double>(n);
        EXPECT_EQ(index.ZieheTitel(n, previous, [r] { return r; }), lines[line]) << "line " << line;
    }
}

struct Times {
    timespec modified;
    timespec changed;
};

Times timesOf(const fs::path& file) {
    struct stat status {};
    stat(file.c_str(), &status);
    return {status.st_mtim, status.st_ctim};
}

bool sameTimes(const Times& a, const Times& b) {
    return a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
           a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
}

// A rewrite of the last lines with the same size inside one tick of the file system's clock leaves
// inode, size and both times as they were: only the bytes tell.
TEST(SongIndexKeptTest, RewriteInsideOneClockTickIsSeenInTheLastBytes) {
    TempFolder folder;
    const fs::path file = folder.write("TonLotto.idx", kTwelveLines);
    const SongIndex kept(folder.path());
    const auto offset = static_cast<std::streamoff>(kTwelveLines.size() - 20);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::string before = readBytes(file);
        // Besides comparing the counts, this brings the kept object up to date in each attempt,
        // directly before the times are taken.
        ASSERT_EQ(kept.ZaehleTitel(), SongIndex(folder.path()).ZaehleTitel());
        const Times told = timesOf(file);
        const std::string rewritten =
            attempt % 2 == 0 ? "\r/a\r/b\r/c\r/d\r/e\r/f\r\n" : kTwelveLines.substr(offset);
        overwrite(file, offset, rewritten);
        if (!sameTimes(told, timesOf(file))) {
            continue;  // the clock ticked in between: try again
        }
        ASSERT_NE(readBytes(file), before);
        const Observed byKept = observe(kept, file, 12);
        const Observed byFresh = observe(SongIndex(folder.path()), file, 12);
        EXPECT_EQ(byKept, byFresh);
        return;
    }
    GTEST_SKIP() << "the file system's clock ticks at every write: the times tell every rewrite";
}

}  // namespace
