/*
 * Checks which byte sequences isValidUtf8 accepts, and that readableName keeps valid UTF-8 and
 * reads other bytes as Windows-1252.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "index/ReadableName.h"

namespace {

using namespace std::string_view_literals;

struct Utf8Case {
    const char* name;
    std::string_view bytes;
    bool valid;
};

TEST(ReadableNameTest, Utf8IsValidOnlyInItsShortestFormsUpToU10FFFF) {
    // The sv literals carry their length, so the NUL in the second row does not cut it short. The
    // three overlong rows all spell U+002F: 0xAF gives 2F in its low six bits and the bytes before
    // it add nothing. F4 8F BF BF is U+10FFFF, and F4 90 80 80 would be the number after it.
    for (const Utf8Case& each : {
             Utf8Case{"empty", ""sv, true},
             Utf8Case{"ASCII with NUL", "a\0b"sv, true},
             Utf8Case{"two, three and four bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5"sv, true},
             Utf8Case{"highest code point", "\xF4\x8F\xBF\xBF"sv, true},
             Utf8Case{"Latin-1 byte",
                      "M\xE4"
                      "dchen"sv,
                      false},
             Utf8Case{"overlong two bytes", "\xC0\xAF"sv, false},
             Utf8Case{"overlong three bytes", "\xE0\x80\xAF"sv, false},
             Utf8Case{"overlong four bytes", "\xF0\x80\x80\xAF"sv, false},
             Utf8Case{"surrogate", "\xED\xA0\x80"sv, false},
             Utf8Case{"past U+10FFFF", "\xF4\x90\x80\x80"sv, false},
             Utf8Case{"cut short", "\xE2\x82"sv, false},
             Utf8Case{"lone continuation", "\x80"sv, false},
         }) {
        EXPECT_EQ(isValidUtf8(each.bytes), each.valid) << each.name;
    }
}

struct ReadableCase {
    const char* bytes;
    const char* text;
};

TEST(ReadableNameTest, NameThatIsNotUtf8ReadsAsWindows1252) {
    // 0x80 is the euro sign in Windows-1252 but a control character in Latin-1. The literal is
    // split after \xE1 because the escape would otherwise take the hex digits b, a and d as well.
    for (const ReadableCase& each : {
             ReadableCase{"\xC4rzte - M\xE4nner", "Ärzte - Männer"},
             ReadableCase{"S\xE1"
                          "bado \xDF \x80",
                          "Sábado ß €"},                       // no umlaut mapping: 0xE1 is á
             ReadableCase{"Gr\xC3\xB6nemeyer", "Grönemeyer"},  // UTF-8 stays
             ReadableCase{"", ""},
         }) {
        EXPECT_EQ(readableName(each.bytes), each.text) << each.text;
    }
}

}  // namespace
