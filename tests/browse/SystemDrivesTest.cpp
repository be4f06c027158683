#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browse/SystemDrives.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(SystemDrivesTest, OffersTheTopAndTheDriveOfTheCurrentFolder) {
    SystemDrives drives;
    const auto found = drives.drives();
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                               [](const auto& a, const auto& b) { return a.root < b.root; }));
    EXPECT_EQ(found.front().root, "/");
    for (const auto& drive : found) {
        SCOPED_TRACE(drive.root);
        EXPECT_TRUE(fs::is_directory(drive.root));
        EXPECT_FALSE(drive.root.starts_with("/proc") || drive.root.starts_with("/sys"));
    }
    EXPECT_EQ(drives.currentFolder(), fs::current_path().string());
}

TEST(SystemDrivesTest, ListsFoldersOnlyHiddenAndLinkedOnesIncluded) {
    TempFolder temp;
    const fs::path top = temp.path();
    for (const char* name : {"rock", ".hidden",
                             "M\xe4"
                             "dchen"}) {
        fs::create_directory(top / name);
    }
    std::ofstream(top / "song.mp3") << "x";
    fs::create_directory_symlink(top / "rock", top / "linked");
    fs::create_symlink(top / "song.mp3", top / "linked song.mp3");
    fs::create_symlink(top / "gone", top / "dangling");

    std::vector<std::string> names = SystemDrives().subfolders(top.string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden",
                                               "M\xe4"
                                               "dchen",
                                               "linked", "rock"}));
}

TEST(SystemDrivesTest, AFolderThatCannotBeListedThrows) {
    TempFolder temp;
    const fs::path top = temp.path();
    std::ofstream(top / "song.mp3") << "x";
    for (const fs::path& folder : {top / "missing", top / "song.mp3"}) {
        SCOPED_TRACE(folder.string());
        EXPECT_THROW(SystemDrives().subfolders(folder.string()), std::runtime_error);
    }
}

}  // namespace
