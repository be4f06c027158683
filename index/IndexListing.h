#pragma once

#include <filesystem>
#include <iosfwd>
#include <stop_token>
#include <system_error>

// The listing that builds the index: creates indexFile anew at once, then writes the full path of
// every MP3 file in folder and below it, one per line. Problems go to `problems`. Returns the
// system's reason when the index could not be created or not be written completely (as a full
// disk, or a listing that could not run at all, leaves it), and an empty code when it was.
std::error_code writeIndexListing(const std::filesystem::path& folder,
                                  const std::filesystem::path& indexFile, std::ostream& problems,
                                  std::stop_token stop = {});
