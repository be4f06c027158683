#pragma once

#include <filesystem>
#include <string>

// The index's first item in indexFolder: its head up to the first comma or the end of its first
// line, leading blanks skipped; empty when the index is missing, unreadable or empty.
std::string readFirstItem(const std::filesystem::path& indexFolder);
