/*
 * Feeds byte strings through LineReader by way of real files and compares the lines it returns
 * with expected ones. Short hand-written cases pin down each line-end rule and the block
 * boundaries, then several blocks of pseudo-random bytes are checked against a plain byte-by-byte
 * splitter. The last tests cover a file that grows while it is open, and failures, which arrive as
 * std::system_error. In each test the file is written into a TempFolder before the reader opens
 * it.
 */
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "index/LineReader.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::string_literals;

// Taken from the reader itself, so the boundary cases stay on the boundary when the block size
// changes.
constexpr std::size_t kBlock = LineReader::kBlockBytes;

struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;

    // GoogleTest finds this by argument-dependent lookup; without it a failure would dump the
    // bytes, a mebibyte of them in one case.
    friend void PrintTo(const SplitCase& value, std::ostream* out) { *out << value.name; }
};

std::vector<SplitCase> splitCases() {
    const std::string mebibyteLine(1024 * 1024, 'x');
    // A line that fills the first block but one byte, so its CR ends the block and its LF opens
    // the next.
    const std::string toBlockEnd(kBlock - 1, 'a');
    // A CR ends a line and takes an LF directly behind it along; any other LF is content. So
    // "a\r\r\n\r\nb" gives "a" at the first CR, two empty lines at the two CR LF pairs, and "b" at
    // the end of the file. Bytes after the last line end count as a line, but a final line end
    // opens no further empty one. The s suffix keeps the NUL bytes, where a plain literal would
    // stop at the first.
    return {
        {"NoBytes", "", {}},
        {"CrLf", "a\r\nb\r\n", {"a", "b"}},
        {"LoneCr", "a\rb\r", {"a", "b"}},
        {"LoneLfBelongsToLine", "a\nb\r\nc", {"a\nb", "c"}},
        {"LfOnly", "\n", {"\n"}},
        {"NoFinalLineEnd", "a\r\nlast", {"a", "last"}},
        {"OneCrLfOnly", "\r\n", {""}},
        {"OneCrOnly", "\r", {""}},
        {"EmptyLinesCount", "a\r\r\n\r\nb", {"a", "", "", "b"}},
        {"LfAfterCrLfStartsALine", "\r\n\n", {"", "\n"}},
        {"CrThenLfCrIsTwoLineEnds", "a\n\r\r\n", {"a\n", ""}},
        {"OnlyCrs", "\r\r\r", {"", "", ""}},
        {"NulBytes", "a\0b\r\n\0\r\n"s, {"a\0b"s, "\0"s}},
        {"NothingTrimmed", "  a \t\r\n", {"  a \t"}},
        {"MebibyteLine", mebibyteLine + "\r\nb", {mebibyteLine, "b"}},
        {"CrLfAcrossBlocks", toBlockEnd + "\r\nb", {toBlockEnd, "b"}},
        {"CrAtBlockEndThenLine", toBlockEnd + "\rb\r\n", {toBlockEnd, "b"}},
        {"LineEndsAtBlockEnd", toBlockEnd + "\r", {toBlockEnd}},
        {"LineFillsBlockExactly",
         std::string(kBlock, 'c') + "\r\nd",
         {std::string(kBlock, 'c'), "d"}},
    };
}

class LineSplitTest : public testing::TestWithParam<SplitCase> {
protected:
    TempFolder m_folder;
};

TEST_P(LineSplitTest, ReadsEveryLine) {
    const SplitCase& split = GetParam();
    LineReader reader(m_folder.write("lines", split.bytes));
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) {
        lines.push_back(line);
    }
    // The same string is reused for every call, so this shows that the call returning false leaves
    // no stale last line in it.
    EXPECT_TRUE(line.empty());
    EXPECT_EQ(lines, split.lines);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, LineSplitTest, testing::ValuesIn(splitCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines as the rules give them, split the plain way: the reference for the block scanning.
std::vector<std::string> referenceLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    // True once the current line has a byte, so "a\rb" still yields "b" after the loop while "a\r"
    // yields no extra empty line.
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            line += bytes[i];
            open = true;
            continue;
        }
        lines.push_back(line);
        line.clear();
        open = false;
        // The bound matters when a CR is the very last byte. Skipping the LF here keeps it from
        // being taken as the first byte of the next line.
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
    }
    if (open) {
        lines.push_back(line);
    }
    return lines;
}

// Short lines of every kind over several blocks, so that line ends, CR LF pairs and lone LFs
// meet the block boundaries in every way.
TEST(LineReaderTest, ManyLinesOverSeveralBlocksMatchTheReference) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 chance(99);
    for (const char* last : {"", "\r", "\r\n", "x", "\n"}) {
        std::string bytes;
        while (bytes.size() < 3 * kBlock) {
            const unsigned pick = chance() % 10;
            // Of ten picks, 0 and 1 give CR, 2 gives LF, and 3 to 9 give the letters 'd' to 'j'.
            // Each turn adds one byte, so the loop stops at exactly three blocks and the ending
            // appended below starts a fourth.
            bytes += pick < 2 ? '\r' : pick < 3 ? '\n' : static_cast<char>('a' + pick);
        }
        bytes += last;
        const std::vector<std::string> expected = referenceLines(bytes);
        TempFolder folder;
        LineReader reader(folder.write("lines", bytes));
        std::vector<std::string> lines;
        for (std::string line; reader.readLine(line);) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, expected) << "file ending in " << testing::PrintToString(last);
    }
}

// The listing may still be appending while the game reads: a file that was small when it was
// opened is read to its new end, however far past its first size that is.
TEST(LineReaderTest, AFileThatGrowsAfterOpeningIsReadToItsNewEnd) {
    TempFolder folder;
    const auto file = folder.write("lines", "first\r\n");
    LineReader reader(file);
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "first");

    // Longer than several small-file blocks, so the line cannot fit into one block of the size
    // meant for small files.
    const std::string longLine(3 * LineReader::kSmallFileBlockBytes, 'x');
    // The temporary stream closes at the end of this statement, so the appended bytes are in the
    // file before the next readLine.
    std::ofstream(file, std::ios::binary | std::ios::app) << longLine << "\r\nlast";
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, longLine);
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(reader.readLine(line));
}

TEST(LineReaderTest, MissingFileReportsNoSuchFile) {
    TempFolder folder;
    try {
        LineReader reader(folder.path() / "absent");
        FAIL() << "opened a missing file";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(LineReaderTest, DirectoryFailsWithTheSystemsReason) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "dir");
    try {
        // The try block spans both opening and the first read, because Linux lets a directory be
        // opened for reading and reports the error only when it is read.
        LineReader reader(folder.path() / "dir");
        std::string line;
        reader.readLine(line);
        FAIL() << "read a directory as lines";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::is_a_directory);
    }
}

}  // namespace
