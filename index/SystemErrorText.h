#pragma once

#include <string>
#include <system_error>

// The system's reason for a failure as a player reads it: in German for the reasons a player
// meets with files (the wording of the C library's German catalogue), the system's own text for
// any other.
std::string systemErrorText(const std::error_code& error);
