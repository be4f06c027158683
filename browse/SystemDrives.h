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
    std::string currentFolder() override;
    std::vector<std::string> subfolders(const std::string& folder) override;
};
