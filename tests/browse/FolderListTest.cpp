#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>

#include "browse/FolderList.h"
#include "tests/browse/ScriptedDrives.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class FolderListTest : public ::testing::Test {
protected:
    void SetUp() override {
        top = m_temp.path();
        list.resize(400, 300);
        list.show();
    }

    std::string makeFolder(const std::string& relative) {
        const fs::path folder = top / relative;
        fs::create_directories(folder);
        return folder.string();
    }

    // The texts of the entries below the current folder's entry, in their order.
    std::vector<std::string> shownSubfolders() const {
        std::vector<std::string> names;
        const QTreeWidgetItem* current = currentFolderItem();
        for (int i = 0; current != nullptr && i < current->childCount(); ++i) {
            names.push_back(current->child(i)->text(0).toStdString());
        }
        return names;
    }

    // The chain's last entry: the one at the deepest level that has the open folder's path.
    const QTreeWidgetItem* currentFolderItem() const {
        const QTreeWidgetItem* item = list.topLevelItemCount() > 0 ? list.topLevelItem(0) : nullptr;
        while (item != nullptr && FolderList::folderOf(item) != list.path()) {
            item = item->childCount() > 0 ? item->child(0) : nullptr;
        }
        return item;
    }

    QTreeWidgetItem* entryNamed(const QString& text) const {
        const auto found = list.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    void doubleClick(QTreeWidgetItem* item) {
        // As the window system sends it: press and release, then the second press as a double
        // click, and its release.
        const QPoint at = list.visualItemRect(item).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
    }

    TempFolder m_temp;
    fs::path top;
    ScriptedDrives drives;
    FolderList list{drives};
};

TEST_F(FolderListTest, ShowsTheChainOpenThenTheSubfoldersSortedByName) {
    const std::string music = makeFolder("music");
    for (const char* name : {"Rock", "pop", ".hidden", ".cache", "10 CDs", "9 CDs"}) {
        makeFolder(std::string("music/") + name);
    }
    std::ofstream(top / "music" / "not a folder.mp3") << "x";

    // Names sort as a player's system sorts them: letter case aside, numbers by their value;
    // hidden folders come last.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    list.openFolder(music);
    QLocale::setDefault(before);

    EXPECT_EQ(list.path(), music);
    // Every folder of the chain is one entry, one step further in than the one above it.
    const fs::path path(music);
    std::vector<std::string> chain;
    for (const QTreeWidgetItem* item = list.topLevelItem(0); item != nullptr;
         item = FolderList::folderOf(item) == music ? nullptr : item->child(0)) {
        chain.push_back(item->text(0).toStdString());
    }
    std::vector<std::string> expected{"/"};
    for (const fs::path& part : path.relative_path()) {
        expected.push_back(part.string());
    }
    EXPECT_EQ(chain, expected);
    EXPECT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(shownSubfolders(),
              (std::vector<std::string>{"9 CDs", "10 CDs", "pop", "Rock", ".cache", ".hidden"}));
    ASSERT_NE(list.currentItem(), nullptr);
    EXPECT_EQ(FolderList::folderOf(list.currentItem()), music);
}

TEST_F(FolderListTest, SingleClickHighlightsAndDoubleClickOrEnterOpens) {
    const std::string music = makeFolder("music");
    const std::string rock = makeFolder("music/rock");
    const std::string live = makeFolder("music/rock/live");
    list.openFolder(music);

    QTreeWidgetItem* entry = entryNamed("rock");
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(entry).center());
    EXPECT_EQ(list.currentItem(), entry);
    EXPECT_EQ(list.path(), music);

    doubleClick(entry);
    EXPECT_EQ(list.path(), rock);
    EXPECT_EQ(shownSubfolders(), std::vector<std::string>{"live"});

    list.setCurrentItem(entryNamed("live"));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(list.path(), live);

    // Up the chain again: the entry of an upper folder opens it.
    doubleClick(entryNamed("music"));
    EXPECT_EQ(list.path(), music);
    EXPECT_EQ(shownSubfolders(), std::vector<std::string>{"rock"});
}

TEST_F(FolderListTest, KeepsTheBytesOfNamesThatAreNotUtf8) {
    const std::string music = makeFolder("music");
    const std::string latin1 = makeFolder(
        "music/M\xe4"
        "dchen");
    list.openFolder(music);

    QTreeWidgetItem* entry = entryNamed(QStringLiteral("Mädchen"));
    ASSERT_NE(entry, nullptr);
    doubleClick(entry);
    EXPECT_EQ(list.path(), latin1);
    EXPECT_TRUE(fs::is_directory(list.path()));
}

TEST_F(FolderListTest, NameThatIsNotUtf8ReadsAsTheAnswerCaptionsReadIt) {
    const std::string music = makeFolder("music");
    // 0x80 is the euro sign in Windows-1252, a control character in Latin-1.
    makeFolder("music/\x80-Hits");
    list.openFolder(music);

    EXPECT_NE(entryNamed(QStringLiteral("€-Hits")), nullptr);
}

TEST_F(FolderListTest, AFolderThatFailsToList) {
    const std::string music = makeFolder("music");
    makeFolder("music/rock");
    const std::string locked = makeFolder("locked");
    makeFolder("locked/inside");
    drives.failuresLeft[locked] = -1;
    list.openFolder(music);

    // Set as a drive: it fails, and the list stays as it was.
    EXPECT_THROW(list.setPath(locked), std::runtime_error);
    EXPECT_EQ(list.path(), music);
    EXPECT_EQ(shownSubfolders(), std::vector<std::string>{"rock"});

    // Opened in the list: it opens, with nothing to show below it.
    list.openFolder(locked);
    EXPECT_EQ(list.path(), locked);
    EXPECT_TRUE(shownSubfolders().empty());
}

TEST_F(FolderListTest, OneFolderUnderAnySpelling) {
    const std::string music = makeFolder("music");
    makeFolder("music/rock");
    for (const std::string& spelling : {music + "/", music + "/./", music + "/rock/.."}) {
        SCOPED_TRACE(spelling);
        list.setPath(spelling);
        EXPECT_EQ(list.path(), music);
        EXPECT_EQ(shownSubfolders(), std::vector<std::string>{"rock"});
    }
    list.setPath("/");
    EXPECT_EQ(list.path(), "/");
    EXPECT_EQ(list.topLevelItemCount(), 1);
}

}  // namespace
