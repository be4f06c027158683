/*
 * Checks that LineTable finds the same line starts as the index reader does for the same bytes.
 * The expected starts come from readerLines on a temporary file, so no case lists them by hand.
 * The table receives the bytes whole, in two pieces, byte by byte, or as two separately built
 * tables joined afterwards, and the result must not depend on that. A separate test covers joining
 * pieces with a gap between them.
 */
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "index/LineTable.h"
#include "tests/index/ReaderLines.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

struct TableCase {
    const char* name;
    std::string bytes;

    friend void PrintTo(const TableCase& value, std::ostream* out) { *out << value.name; }
};

// A line end placed on each side of the 64-byte strides that the table scans in.
std::string aroundStride(std::size_t at, std::string_view lineEnd) {
    // With at = 63 and CR LF, the CR is byte 63, the last of the first stride, and the LF is byte
    // 64, the first of the second. The lines then start at 0, 65 and 68.
    return std::string(at, 'a') + std::string(lineEnd) + "b\r\nc";
}

// Random bytes drawn mostly from CR, LF and one letter, so that every pairing of them occurs.
std::string lineEndNoise(unsigned seed, std::size_t size) {
    std::mt19937 chance(seed);
    // CR and LF stand twice each, so each is drawn about two times in five and 'x' one time in
    // five. The array has no closing NUL, so sizeof is the number of choices.
    const char kBytes[] = {'\r', '\n', 'x', '\r', '\n'};
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += kBytes[chance() % sizeof kBytes];
    }
    return bytes;
}

std::vector<TableCase> tableCases() {
    std::vector<TableCase> cases = {
        {"NoBytes", ""},
        {"OneByte", "a"},
        {"CrLf", "a\r\nb\r\n"},
        {"LoneCr", "a\rb\r"},
        {"LoneLf", "a\nb\r\nc"},
        {"LfOnly", "\n"},
        {"CrOnly", "\r"},
        {"CrLfOnly", "\r\n"},
        {"EmptyLines", "a\r\r\n\r\nb"},
        {"LfAfterCrLf", "\r\n\n"},
        {"LfCrCrLf", "a\n\r\r\n"},
        {"OnlyCrs", "\r\r\r"},
        {"NulBytes", "a\0b\r\n\0\r\n"s},
        {"NoiseShort", lineEndNoise(1, 150)},
        {"NoiseLong", lineEndNoise(2, 700)},
    };
    // For CR LF, 62 ends the pair with the stride, 63 and 127 split it over two strides, and 64
    // and 128 open a new stride with it.
    for (const std::size_t at : {62U, 63U, 64U, 65U, 127U, 128U}) {
        for (const std::string_view end : {"\r"sv, "\r\n"sv}) {
            cases.push_back({"Stride", aroundStride(at, end)});
        }
    }
    return cases;
}

class LineTableTest : public testing::TestWithParam<TableCase> {
protected:
    // Where each line starts, as the reader of the index splits the file.
    std::vector<std::int64_t> readerStarts() {
        return readerLines(m_folder.write("lines", GetParam().bytes)).starts;
    }

    static std::vector<std::int64_t> tableStarts(const LineTable& table) {
        std::vector<std::int64_t> starts;
        for (std::int64_t line = 0; line < table.count(); ++line) {
            starts.push_back(table.start(line));
        }
        return starts;
    }

    TempFolder m_folder;
};

TEST_P(LineTableTest, SplitsLikeTheReaderInOnePiece) {
    LineTable table;
    table.take(GetParam().bytes);
    EXPECT_EQ(tableStarts(table), readerStarts());
    EXPECT_EQ(table.bytesTaken(), static_cast<std::int64_t>(GetParam().bytes.size()));
}

// The file as a listing writes it: any prefix first, the rest later, also a CR and its LF apart.
TEST_P(LineTableTest, SplitsLikeTheReaderWhereverTheFileGrew) {
    // Cuts at 0 and at the full size are included, so an empty first or second piece is tested
    // too. For "a\r\nb\r\n" cut at 2, the first piece ends in a CR and the second opens with its
    // LF: the next line must start at 3, not at 2.
    const std::string& bytes = GetParam().bytes;
    const std::vector<std::int64_t> expected = readerStarts();
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        LineTable table;
        table.take(std::string_view(bytes).substr(0, cut));
        table.take(std::string_view(bytes).substr(cut));
        EXPECT_EQ(tableStarts(table), expected) << "grown after byte " << cut;
    }
}

TEST_P(LineTableTest, SplitsLikeTheReaderByteByByte) {
    LineTable table;
    for (const char byte : GetParam().bytes) {
        table.take(std::string_view(&byte, 1));
    }
    EXPECT_EQ(tableStarts(table), readerStarts());
}

// Two pieces read apart, the second knowing only the two bytes before it, then joined.
TEST_P(LineTableTest, PiecesReadApartJoinAsTheReaderSplits) {
    const std::string_view bytes = GetParam().bytes;
    const std::vector<std::int64_t> expected = readerStarts();
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        LineTable head = LineTable::from(0, {});
        head.take(bytes.substr(0, cut));
        // Two bytes are needed because an LF just before the cut ends a line only if a CR precedes
        // it. For "a\r\nb\r\n" cut at 3 the tail is given "\r\n" and can tell that a line starts
        // at 3. Near the start of the file there are fewer bytes, one at cut 1 and none at cut 0.
        const std::size_t before = cut < 2 ? 0 : cut - 2;
        LineTable tail =
            LineTable::from(static_cast<std::int64_t>(cut), bytes.substr(before, cut - before));
        tail.take(bytes.substr(cut));
        const LineTable whole = LineTable::joined({head, tail});
        EXPECT_EQ(tableStarts(whole), expected) << "cut at byte " << cut;
        EXPECT_EQ(whole.bytesTaken(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST_P(LineTableTest, ClearStartsAgainAsForAnEmptyFile) {
    LineTable table;
    // Ends in a CR on purpose: if clear() left that state behind, a case that opens with an LF,
    // such as LfOnly, would have it taken as the second half of a CR LF.
    table.take("stale\r");
    table.clear();
    table.take(GetParam().bytes);
    EXPECT_EQ(tableStarts(table), readerStarts());
}

TEST(LineTableJoinTest, PieceThatDoesNotFollowEndsTheTable) {
    LineTable head;
    head.take("a\r\nb\r\n");
    LineTable gap = LineTable::from(7, "\r\n");  // one byte past the head's end
    gap.take("c\r\n");
    // The head covers bytes 0 to 5 with lines starting at 0 and 3. Byte 6 belongs to neither
    // piece, so the joined table must stop at 6 with two lines rather than list the start at 7.
    const LineTable whole = LineTable::joined({head, gap});
    EXPECT_EQ(whole.count(), 2);
    EXPECT_EQ(whole.bytesTaken(), 6);
}

INSTANTIATE_TEST_SUITE_P(Bytes, LineTableTest, testing::ValuesIn(tableCases()),
                         [](const auto& info) {
                             // The index keeps the names unique, as all the stride cases share the
                             // name "Stride".
                             return std::string(info.param.name) + std::to_string(info.index);
                         });

}  // namespace
