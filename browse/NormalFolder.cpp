/*
 * Normalizes a path by its text alone, without following links.
 */
#include "NormalFolder.h"

#include <filesystem>

std::string normalFolder(const std::string& folder) {
    std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
    // A trailing separator leaves an empty filename; "/" has no relative part and stays.
    if (path.has_relative_path() && !path.has_filename()) {
        path = path.parent_path();
    }
    return path.string();
}
