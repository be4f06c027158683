/*
 * Feeds single lines to WandleUmlaute and compares the bytes that come back. A line that is valid
 * UTF-8 must return unchanged; any other is decoded byte by byte, seven bytes as umlauts and sharp
 * s, the rest as Windows-1252. The table holds both kinds and the borders between them.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "index/SongIndex.h"

namespace {

using namespace std::string_literals;

struct DecodeCase {
    const char* name;
    // A std::string, because one case carries a NUL; its literals need the s suffix or they would
    // end at that byte.
    std::string line;
    std::string text;

    friend void PrintTo(const DecodeCase& value, std::ostream* out) { *out << value.name; }
};

class WandleUmlauteTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(WandleUmlauteTest, DecodesTheLine) {
    EXPECT_EQ(WandleUmlaute(GetParam().line), GetParam().text);
}

// In MixedLineIsOld the lone 0x81 makes the line invalid, so C3 84 is not kept as a pair: C3
// becomes Ã, 84 becomes ä and 81 becomes ü.
INSTANTIATE_TEST_SUITE_P(
    Lines, WandleUmlauteTest,
    testing::Values(
        DecodeCase{"Empty", "", ""}, DecodeCase{"PlainAscii", "/home/a/b c.mp3", "/home/a/b c.mp3"},
        DecodeCase{"AllSevenUmlautBytes", "\x8E\x99\x9A\x84\x94\x81\xE1",
                   "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},  // ÄÖÜäöüß
        DecodeCase{"Muenchen", "/m/M\x81nchen.mp3", "/m/M\xC3\xBCnchen.mp3"},
        DecodeCase{"EveryOccurrence", "\x81\x81x\x94\x81", "\xC3\xBC\xC3\xBCx\xC3\xB6\xC3\xBC"},
        DecodeCase{"OemEAcuteIsALowQuote", "Caf\x82.mp3", "Caf\xE2\x80\x9A.mp3"},  // "Caf‚"
        DecodeCase{"OtherBytesAreWindows1252", "\x80\x9F\xA0\xE9\xFF",
                   "\xE2\x82\xAC\xC5\xB8\xC2\xA0\xC3\xA9\xC3\xBF"},  // € Ÿ nbsp é ÿ
        DecodeCase{"UnassignedBytesKeepTheirCodePoints", "\x8D\x8F\x90\x9D",
                   "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        DecodeCase{"Utf8UmlautsStay", "/m/\xC3\x84rger \xC3\xBC.mp3",
                   "/m/\xC3\x84rger \xC3\xBC.mp3"},  // "Ärger ü" stays as it is
        DecodeCase{"Utf8AccentsAndEmojiStay", "/m/\xC3\xA9t\xC3\xA9 \xC3\xB1 \xF0\x9F\x8E\xB5",
                   "/m/\xC3\xA9t\xC3\xA9 \xC3\xB1 \xF0\x9F\x8E\xB5"},
        DecodeCase{"NulAndLfStay", "a\0b\nc"s, "a\0b\nc"s},
        // Not UTF-8: the whole line is taken as the old listing wrote it, also the bytes that
        // would have been a UTF-8 pair on their own.
        DecodeCase{"MixedLineIsOld", "\xC3\x84 \x81", "\xC3\x83\xC3\xA4 \xC3\xBC"},
        DecodeCase{"TruncatedSequenceIsOld", "ab\xC3", "ab\xC3\x83"},
        DecodeCase{"OverlongIsOld", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        DecodeCase{"SurrogateIsOld", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        DecodeCase{"BeyondUnicodeIsOld", "\xF4\x90\x80\x80",
                   "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
