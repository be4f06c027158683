#pragma once

#include <string>
#include <vector>

#include <QString>

// Where the folder chooser gets its drives and folders from: the system's mounted file systems
// in the game, a scripted set in tests (a drive whose root fails to list, say).
class DriveProvider {
public:
    struct Drive {
        std::string root;  // the mount point's bytes, e.g. "/" or "/media/stick"
        QString label;     // empty when the file system has none
    };

    virtual ~DriveProvider() = default;

    // The drives the drive list offers, in its order.
    virtual std::vector<Drive> drives() = 0;
    // The folder the chooser opens at, as bytes.
    virtual std::string startFolder() = 0;
    // The names (bytes) of the folder's subfolders, hidden ones included, in no particular order.
    // Throws std::runtime_error when the folder cannot be listed.
    virtual std::vector<std::string> subfolders(const std::string& folder) = 0;
};
