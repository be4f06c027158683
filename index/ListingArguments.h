#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

// The arguments of tonlotto-list. The folder to list comes as one argument. A folder whose bytes
// are not valid UTF-8 cannot pass through the game's text arguments unchanged, so it is handed as
// kHexOption followed by its bytes in hexadecimal. kReportOption names a descriptor on which the
// listing reports that it could not create or write the index (see ListingReport.h).
namespace ListingArguments {

inline constexpr std::string_view kHexOption = "--hex";
inline constexpr std::string_view kReportOption = "--report-fd";
inline constexpr std::string_view kHelpOption = "--help";
// Ends the options: what follows is the folder, also when it begins with a dash.
inline constexpr std::string_view kEndOfOptions = "--";

struct Listing {
    std::string folder;
    int reportDescriptor = -1;  // -1: report to nobody
};
struct Help {};
struct Invalid {
    std::string problem;  // empty when the arguments simply name no folder
};
using Request = std::variant<Listing, Help, Invalid>;

// What the arguments after the program's name ask for.
Request parse(std::span<const char* const> arguments);

// How the program is called, for --help and for arguments it cannot take.
std::string_view usage();

std::string toHex(std::string_view bytes);

}  // namespace ListingArguments
