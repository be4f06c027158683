#pragma once

#include <filesystem>
#include <iosfwd>
#include <stop_token>

// The listing that builds the index: creates indexFile anew at once, then writes the full path of
// every MP3 file in folder and below it, one per line. Problems go to `problems` only. Returns
// false when the index could not be created or not be written completely.
bool writeIndexListing(const std::filesystem::path& folder, const std::filesystem::path& indexFile,
                       std::ostream& problems, std::stop_token stop = {});
