#pragma once

#include <string>
#include <vector>

#include <QString>

#include "browse/DriveProvider.h"

// What the drive list offers on a system without drive letters, from the player's folders and the
// mounted file systems: first the home folder ("Persönlicher Ordner") and the music folder
// ("Musik", only when it differs from home), then the top of the tree "/", then the removable
// media and disks mounted under /media, /run/media and /mnt, by their labels, sorted by place.
struct DriveSources {
    struct Volume {
        std::string root;  // the mount point's bytes
        QString label;     // empty when the file system has none
    };

    std::string home;
    std::string music;  // empty when the player has no music folder of their own
    std::vector<Volume> volumes;
};

std::vector<DriveProvider::Drive> offeredDrives(const DriveSources& sources);
