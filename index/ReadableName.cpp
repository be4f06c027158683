/*
 * Turns raw bytes into UTF-8 text by one choice for the whole string: if isValidUtf8 accepts it,
 * it is copied unchanged, while a single bad sequence sends all of it through a byte-to-character
 * function. decodedByteForByte makes that choice and takes the function as a parameter;
 * readableName passes windows1252. Nothing is kept between calls, and an empty string counts as
 * valid and comes back empty.
 */
#include "index/ReadableName.h"

#include <array>

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // C0 and C1 are left out because they could only spell code points below 0x80, so the
        // overlong test further down needs no case for length 2.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        } else {
            return false;
        }
        // Checked before the inner loop, which reads text[i + k] without a bounds test of its own.
        if (text.size() - i < length) {
            return false;
        }
        // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2
        // 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t codePoint = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        const bool overlong =
            (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (overlong || surrogate || codePoint > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

namespace {

// Writes at most three bytes, so codePoint must not exceed 0xFFFF; the char16_t table of
// windows1252 keeps to that.
void appendUtf8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Windows-1252 for 0x80..0x9F; its five unassigned bytes keep their C1 code points, as Windows
// decodes them. 0xA0..0xFF are Latin-1 and equal to their code points.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t windows1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}

std::string decodedByteForByte(std::string_view line, char32_t (*character)(unsigned char)) {
    if (isValidUtf8(line)) {
        return std::string(line);
    }
    std::string text;
    text.reserve(line.size() * 2);
    for (const char byte : line) {
        appendUtf8(text, character(static_cast<unsigned char>(byte)));
    }
    return text;
}

std::string readableName(std::string_view bytes) {
    return decodedByteForByte(bytes, windows1252);
}
