#pragma once

#include <string>
#include <vector>

#include "browse/DriveProvider.h"

// The real thing: the player's home and music folders and the mounted file systems that hold
// files (no pseudo or zero-size ones), as offeredDrives lists them; the process's current folder
// and the folders on disk.
class SystemDrives final : public DriveProvider {
public:
    std::vector<Drive> drives() override;
    // The process's current folder, where the player started the game; but where the menu
    // started it, in the game's own data folder that holds the index, the music folder the
    // desktop names (else home): the player's songs are there, not in the data folder.
    std::string startFolder() override;
    std::vector<std::string> subfolders(const std::string& folder) override;
};
