#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The arguments of tonlotto-list: the folder to list, as one argument. A folder whose bytes are
// not valid UTF-8 cannot pass through the game's text arguments unchanged, so it is handed as
// kHexOption followed by its bytes in hexadecimal.
namespace ListingArguments {

inline constexpr std::string_view kHexOption = "--hex";

// The folder named by the arguments after the program's name; nullopt when they name none.
std::optional<std::string> folder(std::span<const char* const> arguments);

std::string toHex(std::string_view bytes);

}  // namespace ListingArguments
