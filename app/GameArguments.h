#pragma once

#include <optional>
#include <span>
#include <string>

// The game's command line. It takes no settings of its own: --help (-h) and --version answer on
// the output and end the program with status 0, before any window is opened, so they work
// without a desktop. Qt's own options (-platform, -display ...) are Qt's; whatever is left once
// Qt has taken them is unknown, said in German on the error output, and ends the program with
// status 2.
namespace GameArguments {

constexpr int kBadArguments = 2;

// The text for --help or --version, nothing when neither is asked for.
std::optional<std::string> answer(std::span<const char* const> arguments);

// What is wrong with the arguments Qt has left, nothing when it left none.
std::optional<std::string> complaint(std::span<const char* const> leftOver);

}  // namespace GameArguments
