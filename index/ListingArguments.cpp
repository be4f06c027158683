/*
 * Turns the argument list of the listing program into one of three requests, and holds the
 * hexadecimal coding that carries a folder's raw bytes through text arguments. Parsing goes left
 * to right and stops at the first argument that settles the outcome, so options count only before
 * the folder. The small helpers answer bad input with an empty optional or -1, which the parser
 * turns into an Invalid request instead of throwing.
 */
#include "ListingArguments.h"

#include <charconv>
#include <optional>
#include <utility>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Empty text is refused as well as an odd length; the even length also keeps hex[i + 1] in range.
// For "c3" the digits 12 and 3 give 12 * 16 + 3 = 195, one byte.
std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.empty() || hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// A lone "-" is not an option, so it passes as a folder name.
bool isOption(std::string_view argument) {
    return argument.size() > 1 && argument.front() == '-';
}

std::optional<int> descriptorNumber(std::string_view text) {
    int number = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that does not fit, so the end check refuses "3x"; an
    // overflow comes back as an error, and "-1" parses but is refused as negative.
    if (error != std::errc() || end != text.data() + text.size() || number < 0) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

namespace ListingArguments {

Request parse(std::span<const char* const> arguments) {
    Listing listing;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == kEndOfOptions) {
            ++i;
            break;
        }
        if (argument == kHelpOption || argument == "-h") {
            return Help{};
        }
        if (argument == kReportOption) {
            const auto number =
                i + 1 < arguments.size() ? descriptorNumber(arguments[i + 1]) : std::nullopt;
            if (!number) {
                return Invalid{std::string(kReportOption) + " needs a descriptor number"};
            }
            listing.reportDescriptor = *number;
            ++i;
            continue;
        }
        if (argument == kHexOption) {
            std::optional<std::string> folder;
            // The hex text must be the last argument; this test also fails when nothing follows
            // the option, before arguments[i + 1] is read.
            if (i + 2 == arguments.size()) {
                folder = fromHex(arguments[i + 1]);
            }
            if (!folder) {
                return Invalid{std::string(kHexOption) +
                               " needs the folder's bytes in hexadecimal, and nothing after them"};
            }
            listing.folder = std::move(*folder);
            return listing;
        }
        if (isOption(argument)) {
            return Invalid{"unknown option " + std::string(argument)};
        }
        break;
    }
    // Exactly one argument must be left, which also makes arguments[i] valid to read. None,
    // several or an empty one give an Invalid without a problem text.
    if (i + 1 != arguments.size() || *arguments[i] == '\0') {
        return Invalid{};
    }
    listing.folder = arguments[i];
    return listing;
}

std::string_view usage() {
    return "usage: tonlotto-list [--report-fd FD] [--] FOLDER\n"
           "       tonlotto-list [--report-fd FD] --hex FOLDER-BYTES-IN-HEX\n"
           "       tonlotto-list --help\n"
           "\n"
           "Writes the full path of every MP3 file in FOLDER and below it into TonLotto.idx in\n"
           "the current directory, one path a line, ended by CR LF.\n"
           "\n"
           "  --hex          the folder as its bytes in hexadecimal (for names that are not "
           "UTF-8)\n"
           "  --report-fd FD when the index cannot be created or written, send the system's\n"
           "                 error number as decimal text to the socket FD\n"
           "  --help         show this text\n"
           "\n"
           "Exit status: 0 listed, 1 the index could not be created or written, 2 bad arguments,\n"
           "3 another listing is writing the index (it is left to that one).\n";
}

std::string toHex(std::string_view bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, a byte above 127 would be negative and index outside kDigits.
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0xF]);
    }
    return hex;
}

}  // namespace ListingArguments
