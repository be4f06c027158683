/*
 * Checks which starting points the folder chooser offers, where it opens and which subfolders it
 * lists. The ordering rules are tested on invented mounts through offeredDrives, without touching
 * the disk; the other tests run SystemDrives against a temporary home folder. Two of them steer it
 * through environment variables, and one also through the current folder. Both belong to the whole
 * process, so these tests cannot share it with threads that read or change them.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "browse/OfferedDrives.h"
#include "browse/SystemDrives.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, QString>>;

// Reduces each drive to root and label, which gtest can compare and print. Order and duplicates
// are kept, so one comparison checks both.
std::vector<std::pair<std::string, QString>> entries(
    const std::vector<DriveProvider::Drive>& drives) {
    std::vector<std::pair<std::string, QString>> shown;
    for (const auto& drive : drives) {
        shown.emplace_back(drive.root, drive.label);
    }
    return shown;
}

TEST(SystemDrivesTest, OffersHomeMusicTheTopAndTheMediaInThisOrder) {
    const QString home = QStringLiteral("Persönlicher Ordner");
    const QString music = QStringLiteral("Musik");
    // Deliberately unsorted. STICK is mounted twice but expected once, and DISK loses its trailing
    // slash. /mnt2/elsewhere and /mediathek only begin with the same letters as /mnt and /media,
    // so a plain prefix match would wrongly let them in.
    const std::vector<DriveSources::Volume> mounts = {
        {"/", {}},
        {"/boot", {}},
        {"/home", {}},
        {"/run/media/anna/DISK/", QStringLiteral("Daten")},
        {"/media/anna/STICK", QStringLiteral("STICK")},
        {"/mnt", {}},
        {"/mnt2/elsewhere", {}},
        {"/mediathek", {}},
        {"/media/anna/STICK", QStringLiteral("STICK")},
    };
    // The top is expected even where no mounts are given. "/home/anna/" must count as the same
    // folder as "/home/anna", giving one entry. With home at "/", the music folder comes first and
    // the single "/" entry carries no label.
    const struct {
        const char* name;
        DriveSources sources;
        Entries expected;
    } cases[] = {
        {"home, music and media",
         {"/home/anna", "/home/anna/Musik", mounts},
         {{"/home/anna", home},
          {"/home/anna/Musik", music},
          {"/", {}},
          {"/media/anna/STICK", QStringLiteral("STICK")},
          {"/mnt", {}},
          {"/run/media/anna/DISK", QStringLiteral("Daten")}}},
        {"music that is home itself",
         {"/home/anna", "/home/anna/", {}},
         {{"/home/anna", home}, {"/", {}}}},
        {"no music folder", {"/home/anna", "", {{"/", {}}}}, {{"/home/anna", home}, {"/", {}}}},
        {"home at the top", {"/", "/Musik", {}}, {{"/Musik", music}, {"/", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entries(offeredDrives(c.sources)), c.expected);
    }
}

// The music folder comes from the desktop's user-dirs.dirs, and only when it is there.
TEST(SystemDrivesTest, TakesTheMusicFolderTheDesktopNamesWhenItExists) {
    TempFolder temp;
    const fs::path home = temp.path() / "anna";
    fs::create_directories(home / ".config");
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // Set along with HOME, since a value inherited from the session would point the lookup at
    // another user-dirs.dirs.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
    const struct {
        const char* name;
        const char* line;
        bool makeFolder;
        Entries expected;
    } cases[] = {
        {"the named folder",
         "XDG_MUSIC_DIR=\"$HOME/Meine Musik\"",
         true,
         {{home.string(), QStringLiteral("Persönlicher Ordner")},
          {(home / "Meine Musik").string(), QStringLiteral("Musik")}}},
        {"a named folder that is not there",
         "XDG_MUSIC_DIR=\"$HOME/Fehlt\"",
         false,
         {{home.string(), QStringLiteral("Persönlicher Ordner")}}},
        {"the home folder itself",
         "XDG_MUSIC_DIR=\"$HOME/\"",
         false,
         {{home.string(), QStringLiteral("Persönlicher Ordner")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the line is on disk before
        // drives() looks for it. Truncating drops the previous case's line.
        std::ofstream(home / ".config" / "user-dirs.dirs", std::ios::trunc) << c.line << "\n";
        if (c.makeFolder) {
            fs::create_directories(home / "Meine Musik");
        }
        Entries found = entries(SystemDrives().drives());
        // The extra one is the top, expected right after the named folders. The assertion also
        // keeps the iterator range and the index below within the vector.
        ASSERT_GE(found.size(), c.expected.size() + 1);
        EXPECT_EQ(Entries(found.begin(), found.begin() + c.expected.size()), c.expected);
        EXPECT_EQ(found[c.expected.size()].first, "/");
        // Media mounted on the machine running the test may follow the top, so their number and
        // names are left open; each root must only be an existing folder.
        for (const auto& [root, label] : found) {
            EXPECT_TRUE(fs::is_directory(root)) << root;
        }
    }
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

// Started in a folder of the player's choice (a terminal), the chooser opens there; started by
// the menu, in the game's data folder, it opens in the music folder, or at home without one.
TEST(SystemDrivesTest, OpensWhereThePlayerStartedOrAtTheMusicFromTheMenu) {
    TempFolder temp;
    const fs::path home = temp.path() / "anna";
    const fs::path data = home / ".local/share";
    const fs::path music = home / "Musik";
    const fs::path elsewhere = home / "Alben";
    for (const fs::path& folder : {data / "tonlotto", home / ".config", elsewhere}) {
        fs::create_directories(folder);
    }
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    const fs::path before = fs::current_path();
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
    // The last two cases form a pair: once XDG_DATA_HOME names Daten, Daten/tonlotto counts as the
    // menu's start and leads to the music, while .local/share/tonlotto becomes an ordinary folder
    // and is kept.
    const struct {
        const char* name;
        fs::path current;
        const char* dataHome;  // nullptr: unset, the default below home
        bool musicThere;
        fs::path expected;
    } cases[] = {
        {"from a terminal", elsewhere, nullptr, true, elsewhere},
        {"from a terminal at home", home, nullptr, true, home},
        {"from the menu", data / "tonlotto", nullptr, true, music},
        {"from the menu without a music folder", data / "tonlotto", nullptr, false, home},
        {"from the menu with a data folder of its own", home / "Daten/tonlotto", "Daten", true,
         music},
        {"from the default data folder with another one set", data / "tonlotto", "Daten", true,
         data / "tonlotto"},
    };
    // Must exist before the loop, because changing the current folder to a missing one throws.
    fs::create_directories(home / "Daten/tonlotto");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dataHome == nullptr) {
            qunsetenv("XDG_DATA_HOME");
        } else {
            qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / c.dataHome).string()));
        }
        if (c.musicThere) {
            fs::create_directories(music);
        } else {
            fs::remove_all(music);
        }
        fs::current_path(c.current);
        EXPECT_EQ(SystemDrives().startFolder(), c.expected.string());
    }
    // Leaves the temporary tree before the destructor of temp removes it; otherwise the process
    // would be left in a deleted folder.
    fs::current_path(before);
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    // A null array means the variable was unset; writing it back would leave it set but empty.
    if (oldData.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", oldData);
    }
}

TEST(SystemDrivesTest, ListsFoldersOnlyHiddenAndLinkedOnesIncluded) {
    TempFolder temp;
    const fs::path top = temp.path();
    // The third name holds a lone Latin-1 byte, which is not valid UTF-8, so it must come back
    // byte for byte. The literal is split because the hex escape would otherwise swallow the
    // following "dc".
    for (const char* name : {"rock", ".hidden",
                             "M\xe4"
                             "dchen"}) {
        fs::create_directory(top / name);
    }
    std::ofstream(top / "song.mp3") << "x";
    fs::create_directory_symlink(top / "rock", top / "linked");
    fs::create_symlink(top / "song.mp3", top / "linked song.mp3");
    // A link counts by what it leads to: the one to rock is listed, while those to a song or to
    // nothing are left out.
    fs::create_symlink(top / "gone", top / "dangling");

    std::vector<std::string> names = SystemDrives().subfolders(top.string());
    // Directory iteration has no specified order.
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
        // Exceptions derived from runtime_error, such as filesystem_error, satisfy this too.
        EXPECT_THROW(SystemDrives().subfolders(folder.string()), std::runtime_error);
    }
}

}  // namespace
