#pragma once

#include <filesystem>

#include <QString>

// A file's full path as the player reads it in a screen or a box: absolute, without "." or ".."
// steps, its bytes decoded as the system names files (the path as it stands when the current
// folder is gone).
QString fullPathText(const std::filesystem::path& file);
