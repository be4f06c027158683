#pragma once

#include <string>

// One spelling for one folder: "/music/./rock/" and "/music/rock" are the same; the top keeps
// its separator.
std::string normalFolder(const std::string& folder);
