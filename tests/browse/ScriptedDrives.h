#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "browse/DriveProvider.h"
#include "browse/SystemDrives.h"

// Drives a test sets up over real folders: the test names the drives and the current folder, and
// a folder can be made to fail to list a given number of times (-1: always), like a drive with
// no medium in it. Listing otherwise goes to disk.
class ScriptedDrives final : public DriveProvider {
public:
    std::vector<Drive> drives() override { return driveList; }
    std::string startFolder() override { return current; }
    std::vector<std::string> subfolders(const std::string& folder) override {
        listed.push_back(folder);
        const auto failing = failuresLeft.find(folder);
        if (failing != failuresLeft.end() && failing->second != 0) {
            if (failing->second > 0) {
                --failing->second;
            }
            throw std::runtime_error(folder + ": no medium");
        }
        return m_disk.subfolders(folder);
    }

    std::vector<Drive> driveList;
    std::string current;
    std::map<std::string, int> failuresLeft;
    std::vector<std::string> listed;

private:
    SystemDrives m_disk;
};
