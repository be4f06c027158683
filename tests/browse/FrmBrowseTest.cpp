/*
 * Opens the folder chooser over an offscreen main window and checks what it shows, what it reports
 * and what it leaves alone. The fixture builds real folders in a temporary folder, while scripted
 * drives decide which of them are offered and which fail to list. Tests act through clicks, keys
 * and drive picks, then read the results from the recorded searches, the recorded message boxes
 * and a snapshot of the main window. Drives, failures and box answers have to be set before the
 * step that uses them, and loops reset these records because one fixture serves all their rounds.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "app/FrmMain.h"
#include "browse/FolderList.h"
#include "browse/FrmBrowse.h"
#include "browse/OfferedDrives.h"
#include "tests/browse/ScriptedDrives.h"
#include "tests/support/Controls.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWindow.h"
#include "widgets/Twips.h"

namespace fs = std::filesystem;

namespace {

const QString kDeviceErrorText = QStringLiteral(
    "Das angegebene Gerät ist nicht verfügbar. (Fehler 68)\r\rBitte lege einen Datenträger ein.");

// What the main window shows where the chooser may write.
struct MainScreen {
    QString head, oben, unten, links, rechts;
    bool rechtsEnabled;
    Pointer pointer;
    // The defaulted comparison covers every member, so a field added here is checked by the close
    // box test without further work, provided that mainScreen() fills it.
    bool operator==(const MainScreen&) const = default;
};

// The main window offscreen, and over it the chooser on drives of folders in a temporary folder:
// drive A with A/music (the current folder) holding rock and pop, and drive B with B/songs.
class FrmBrowseTest : public ::testing::Test, protected TestWindow<> {
protected:
    void SetUp() override {
        top = m_temp.path();
        driveA = makeFolder("A");
        music = makeFolder("A/music");
        makeFolder("A/music/rock");
        makeFolder("A/music/pop");
        driveB = makeFolder("B");
        makeFolder("B/songs");
        // One drive has a label and the other has none, because the drive list writes them
        // differently: "ALPHA (path)" for the first, the bare path for the second.
        drives.driveList = {{driveA, QStringLiteral("ALPHA")}, {driveB, {}}};
        drives.current = music;
        // Counts requests to end the program, so that a key meant for the chooser but handled by
        // the main window shows up as a number above 0.
        form.setExitAction([this] { ++programEnds; });
    }

    // Creates missing parents too and accepts a folder that already exists, so a test may call it
    // again just to get the path. The returned path has no separator at its end, which the
    // expectations rely on when they append "/".
    std::string makeFolder(const std::string& relative) {
        fs::create_directories(top / relative);
        return (top / relative).string();
    }

    // Each call replaces the previous chooser, so a reference returned earlier dangles afterwards.
    // Loops therefore take a new reference in each round.
    FrmBrowse& openChooser() {
        // Wired to the main window as the game wires it.
        chooser = std::make_unique<FrmBrowse>(
            form, drives, boxes,
            [this](const std::string& pfad) {
                searches.push_back(pfad);
                // Read at the moment of the search, as the order matters: the chooser has to be
                // hidden before the search begins. The member is looked up when the callback runs,
                // by which time it holds the new chooser.
                shownDuringSearch = chooser->isVisible();
            },
            [this] { form.showSearchCancelledScreen(); });
        // Uses show() and not exec(), which would block here until the dialog ended and leave the
        // test no chance to act on it.
        chooser->show();
        // Focus and key tests need an active window, since QApplication::focusWidget() gives null
        // while none of the application's windows has the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(chooser.get()));
        return *chooser;
    }

    MainScreen mainScreen() const {
        return {control<QLabel>(form, "lblHead")->text(),
                control<QLabel>(form, "lblOben")->text(),
                control<QLabel>(form, "lblUnten")->text(),
                control<QPushButton>(form, "cmdLinks")->text(),
                control<QPushButton>(form, "cmdRechts")->text(),
                control<QPushButton>(form, "cmdRechts")->isEnabled(),
                form.mousePointer()};
    }

    QTreeWidgetItem* entryNamed(const char* text) const {
        // Searches the whole tree, including the folders above the open one, and takes the first
        // match. Names used in tests should therefore occur once in the tree; a name not found
        // gives null.
        const auto found =
            control<FolderList>(*chooser, "Dirlist")
                ->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    void clickEntry(const char* text) {
        QTreeWidgetItem* entry = entryNamed(text);
        // Ends only this helper and not the calling test, so a caller that depends on the click
        // has to check its effect itself.
        ASSERT_NE(entry, nullptr) << text;
        FolderList* list = control<FolderList>(*chooser, "Dirlist");
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list widget around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(entry).center());
    }

    // The combo box signals only a change of index, so picking the entry already shown does
    // nothing. The chooser reacts within this call, including any message box, so the script of
    // failures and answers must be ready before it.
    void pickDrive(int index) { control<QComboBox>(*chooser, "drivelist")->setCurrentIndex(index); }

    TempFolder m_temp;
    fs::path top;
    std::string driveA, music, driveB;

    ScriptedDrives drives;
    // Declared after the drives and the temporary folder, and so destroyed before them: the
    // chooser holds on to the drives it was given. The main window lives in a base class and
    // outlasts all members.
    std::unique_ptr<FrmBrowse> chooser;
    std::vector<std::string> searches;
    bool shownDuringSearch = false;
    int programEnds = 0;
};

TEST_F(FrmBrowseTest, OpensWithItsControlsInPlaceAndTheDriveListFocused) {
    FrmBrowse& dialog = openChooser();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bitte einen Ordner wählen ..."));
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(dialog.minimumSize(), QSize(twips(5430), twips(5520)));
    // Equal minimum and maximum sizes are what keeps the dialog from being resized.
    EXPECT_EQ(dialog.maximumSize(), dialog.minimumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.parentWidget(), &form);
    EXPECT_TRUE(dialog.isModal());

    struct Control {
        const char* name;
        QString caption;
        int left, top, width, height;
    };
    // Positions and sizes are in twips. The right edges line up: 120 + 5175 for the lists and 4080
    // + 1215 for cmdOk both give 5295.
    const Control controls[] = {
        {"drivelist", {}, 120, 360, 5175, 315},
        {"Dirlist", {}, 120, 1080, 5175, 3915},
        {"cmdCancel", QStringLiteral("&Abbrechen"), 2760, 5040, 1215, 375},
        {"cmdOk", QStringLiteral("&OK"), 4080, 5040, 1215, 375},
        {"lblFolders", QStringLiteral("Ausgewählter Ordner:"), 120, 840, 2895, 255},
        {"lblDrives", QStringLiteral("Laufwerke:"), 120, 120, 5055, 255},
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        // The loop variable hides the control() helper in this block, so the widget is looked up
        // by its object name directly.
        const auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), QRect(twips(control.left), twips(control.top),
                                            twips(control.width), twips(control.height)));
        // Only buttons and labels have a caption to compare; for the two lists the table leaves it
        // empty and just the geometry counts.
        if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), control.caption);
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            EXPECT_EQ(label->text(), control.caption);
            EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        }
    }
    EXPECT_TRUE(control<QPushButton>(dialog, "cmdOk")->isDefault());

    // Tab goes round drivelist, Dirlist, cmdCancel, cmdOk.
    const std::vector<QWidget*> tabOrder = {
        control<QComboBox>(dialog, "drivelist"), control<FolderList>(dialog, "Dirlist"),
        control<QPushButton>(dialog, "cmdCancel"), control<QPushButton>(dialog, "cmdOk"),
        control<QComboBox>(dialog, "drivelist")};
    EXPECT_EQ(QApplication::focusWidget(), tabOrder.front());
    // Each Tab goes to whichever widget has the focus now, so one wrong stop shifts those after
    // it. The first control is repeated at the end of the table to prove that the fourth Tab wraps
    // round.
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), tabOrder[i]) << "after " << i << " tabs";
    }

    // Both lists open where the process is: on drive A, in A/music.
    ASSERT_EQ(control<QComboBox>(dialog, "drivelist")->count(), 2);
    EXPECT_EQ(control<QComboBox>(dialog, "drivelist")->itemText(0),
              QString::fromStdString("ALPHA (" + driveA + ")"));
    EXPECT_EQ(control<QComboBox>(dialog, "drivelist")->itemText(1), QString::fromStdString(driveB));
    EXPECT_EQ(control<QComboBox>(dialog, "drivelist")->currentIndex(), 0);
    EXPECT_EQ(control<FolderList>(dialog, "Dirlist")->path(), music);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FrmBrowseTest, OkSearchesTheOpenFolderNotTheHighlightedOne) {
    FrmBrowse& dialog = openChooser();
    clickEntry("rock");
    // Makes sure the highlight really left the open folder; without that difference the search
    // below would prove nothing about which of the two is used.
    ASSERT_EQ(FolderList::folderOf(control<FolderList>(dialog, "Dirlist")->currentItem()),
              music + "/rock");

    QTest::mouseClick(control<QPushButton>(dialog, "cmdOk"), Qt::LeftButton);

    EXPECT_EQ(searches, std::vector<std::string>{music + "/"});
    EXPECT_EQ(dialog.verz(), music + "/");
    // The flag also stays false when no search runs, so this check counts only together with the
    // one on the searches above.
    EXPECT_FALSE(shownDuringSearch);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FrmBrowseTest, VerzEndsWithExactlyOneSeparator) {
    // A separator is added only where one is missing: "/" must stay "/" and not become "//", and a
    // folder already ending in one must not get a second.
    const struct {
        std::string current;
        std::string verz;
    } cases[] = {
        {music, music + "/"},
        {music + "/", music + "/"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        drives.current = c.current;
        searches.clear();
        FrmBrowse& dialog = openChooser();
        control<QPushButton>(dialog, "cmdOk")->click();
        EXPECT_EQ(searches, std::vector<std::string>{c.verz});
    }
}

TEST_F(FrmBrowseTest, RetryAfterTheDriveBecameReadySwitchesTheFolderList) {
    // One failure, then the drive lists normally: the pick fails, the box is answered with Retry,
    // and the second attempt succeeds. That is why exactly one box is expected.
    drives.failuresLeft[driveB] = 1;
    boxes.answers = {MsgAnswer::Retry};
    FrmBrowse& dialog = openChooser();

    pickDrive(1);

    ASSERT_EQ(boxes.shown.size(), 1u);
    // The box belongs to the chooser, not to the main window beneath it.
    EXPECT_EQ(boxes.shown[0].owner, &dialog);
    EXPECT_EQ(boxes.shown[0].style, BoxStyle::StopRetryCancel);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Gerätefehler"));
    EXPECT_EQ(boxes.shown[0].text, kDeviceErrorText);
    EXPECT_EQ(control<FolderList>(dialog, "Dirlist")->path(), driveB);
    ASSERT_NE(entryNamed("songs"), nullptr);

    control<QPushButton>(dialog, "cmdOk")->click();
    EXPECT_EQ(searches, std::vector<std::string>{driveB + "/"});
}

TEST_F(FrmBrowseTest, CancelOnTheDeviceErrorKeepsTheOldFolder) {
    // Each Retry tries the drive again and, while it is still empty, brings the box back.
    for (const int retries : {0, 1, 3}) {
        SCOPED_TRACE(retries);
        // A count of -1 never runs out, so the drive fails however often it is tried again.
        drives.failuresLeft[driveB] = -1;
        drives.listed.clear();
        boxes.shown.clear();
        // With 3 retries the answers are Retry, Retry, Retry, Cancel. That makes 4 boxes and 4
        // listings of the drive: the first attempt and one for each Retry.
        boxes.answers.assign(static_cast<std::size_t>(retries), MsgAnswer::Retry);
        boxes.answers.push_back(MsgAnswer::Cancel);
        searches.clear();
        FrmBrowse& dialog = openChooser();

        pickDrive(1);

        EXPECT_EQ(boxes.shown.size(), static_cast<std::size_t>(retries + 1));
        EXPECT_TRUE(boxes.answers.empty());
        EXPECT_EQ(std::count(drives.listed.begin(), drives.listed.end(), driveB), retries + 1);
        // After Cancel the two lists disagree: the drive list stays on the failed drive while the
        // folder list keeps its folder. OK goes by the folder list.
        EXPECT_EQ(control<QComboBox>(dialog, "drivelist")->currentIndex(), 1);
        EXPECT_EQ(control<FolderList>(dialog, "Dirlist")->path(), music);
        EXPECT_NE(entryNamed("rock"), nullptr);

        control<QPushButton>(dialog, "cmdOk")->click();
        EXPECT_EQ(searches, std::vector<std::string>{music + "/"});
    }
}

TEST_F(FrmBrowseTest, EscapeDoesWhatAbbrechenDoes) {
    const struct {
        const char* way;
        std::function<void(FrmBrowse&)> act;
    } ways[] = {
        {"access key",
         [](FrmBrowse&) {
             // Alt+A is the access key of "&Abbrechen". It goes to the focused widget, as a real
             // key press would.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
         }},
        {"click",
         [](FrmBrowse& d) {
             QTest::mouseClick(control<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
         }},
        {"Escape in the drive list",
         [](FrmBrowse& d) { QTest::keyClick(control<QComboBox>(d, "drivelist"), Qt::Key_Escape); }},
        {"Escape in the folder list",
         [](FrmBrowse& d) { QTest::keyClick(control<FolderList>(d, "Dirlist"), Qt::Key_Escape); }},
        {"Escape on OK",
         [](FrmBrowse& d) { QTest::keyClick(control<QPushButton>(d, "cmdOk"), Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // The main window is shared by all rounds, so the texts a cancel writes are wiped first;
        // otherwise those left by the previous round would pass for this one's.
        control<QLabel>(form, "lblHead")->clear();
        control<QLabel>(form, "lblOben")->clear();
        control<QLabel>(form, "lblUnten")->clear();
        control<QPushButton>(form, "cmdLinks")->setText(QStringLiteral("&Zurück"));
        const MainScreen before = mainScreen();
        FrmBrowse& dialog = openChooser();

        way.act(dialog);
        // An access key clicks its button the way the mouse would, after a short moment.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000));

        const MainScreen after = mainScreen();
        EXPECT_EQ(after.head, QStringLiteral("Suche abgebrochen"));
        EXPECT_EQ(after.oben, QStringLiteral("Du hast keinen Ordner ausgewählt bzw. die "
                                             "Ordnerauswahl abgebrochen!"));
        EXPECT_EQ(after.unten,
                  QStringLiteral("Bitte wiederhole deine Auswahl mit einem erneuten Klick auf "
                                 "'Weiter' oder wähle 'Beenden'."));
        EXPECT_EQ(after.links, QStringLiteral("&Beenden"));
        // cmdRechts and the pointer are left alone.
        EXPECT_EQ(after.rechts, before.rechts);
        EXPECT_EQ(after.rechtsEnabled, before.rechtsEnabled);
        EXPECT_EQ(after.pointer, before.pointer);
        EXPECT_TRUE(searches.empty());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Escape is the dialog's: it never reaches the main window, where it ends the game.
        EXPECT_EQ(programEnds, 0);
    }
}

TEST_F(FrmBrowseTest, TheCloseBoxOnlyCloses) {
    const MainScreen before = mainScreen();
    FrmBrowse& dialog = openChooser();

    EXPECT_TRUE(dialog.close());

    // This is what sets the close box apart from Abbrechen: both end with Rejected, but only
    // Abbrechen writes the cancelled screen to the main window.
    EXPECT_EQ(mainScreen(), before);
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(searches.empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(FrmBrowseTest, EnterClicksOkUnlessTheFolderListTakesIt) {
    FrmBrowse& dialog = openChooser();
    control<FolderList>(dialog, "Dirlist")->setFocus();
    control<FolderList>(dialog, "Dirlist")->setCurrentItem(entryNamed("rock"));

    QTest::keyClick(control<FolderList>(dialog, "Dirlist"), Qt::Key_Return);
    // In the folder list Enter opens the highlighted folder and stops there, so the default button
    // is not clicked as well. The drive list lets the key through, and OK then searches the folder
    // just opened.
    EXPECT_EQ(control<FolderList>(dialog, "Dirlist")->path(), music + "/rock");
    EXPECT_TRUE(searches.empty());
    EXPECT_TRUE(dialog.isVisible());

    control<QComboBox>(dialog, "drivelist")->setFocus();
    QTest::keyClick(control<QComboBox>(dialog, "drivelist"), Qt::Key_Return);
    EXPECT_EQ(searches, std::vector<std::string>{music + "/rock/"});
}

TEST_F(FrmBrowseTest, ExecIsModalOverTheMainWindowAndEndsWithTheDialog) {
    const struct {
        const char* way;
        std::function<void(FrmBrowse&)> act;
        int result;
        std::size_t searches;
    } ways[] = {
        {"OK", [](FrmBrowse& d) { control<QPushButton>(d, "cmdOk")->click(); }, QDialog::Accepted,
         1},
        {"Abbrechen", [](FrmBrowse& d) { control<QPushButton>(d, "cmdCancel")->click(); },
         QDialog::Rejected, 0},
        {"close box", [](FrmBrowse& d) { d.close(); }, QDialog::Rejected, 0},
    };
    form.show();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        searches.clear();
        FrmBrowse dialog(
            form, drives, boxes, [&](const std::string& pfad) { searches.push_back(pfad); },
            [&] { form.showSearchCancelledScreen(); });
        QWidget* modal = nullptr;
        // Queued before exec() and run by its event loop, as exec() returns only once the dialog
        // has ended. The modal widget has to be read in here too, while the dialog is still up.
        QTimer::singleShot(0, &dialog, [&] {
            modal = QApplication::activeModalWidget();
            way.act(dialog);
        });
        EXPECT_EQ(dialog.exec(), way.result);
        EXPECT_EQ(modal, &dialog);
        EXPECT_EQ(searches.size(), way.searches);
    }
}

TEST_F(FrmBrowseTest, OpensOnTheInnermostDriveThatHoldsTheCurrentFolder) {
    const std::string inner = makeFolder("A/music");
    const std::string lookalike = makeFolder("AB/x");
    // The second drive lies inside the first, so a folder in A/music matches both and the deeper
    // one must win. The third begins with the same characters as the first, "A" against "AB",
    // without being inside it, so paths must be compared by whole folder names.
    drives.driveList = {{driveA, {}}, {inner, {}}, {top.string() + "/AB", {}}};
    const struct {
        std::string current;
        int drive;
    } cases[] = {
        {inner + "/rock", 1},
        {inner, 1},
        {driveA, 0},
        {lookalike, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        drives.current = c.current;
        EXPECT_EQ(control<QComboBox>(openChooser(), "drivelist")->currentIndex(), c.drive);
        EXPECT_EQ(control<FolderList>(*chooser, "Dirlist")->path(), c.current);
    }
}

TEST_F(FrmBrowseTest, ACurrentFolderThatCannotBeListedOpensQuietly) {
    drives.failuresLeft[music] = -1;
    FrmBrowse& dialog = openChooser();

    // Unlike a failing drive picked by hand, a failing start folder brings no box; it is still
    // shown as open and can be searched.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(control<FolderList>(dialog, "Dirlist")->path(), music);
    control<QPushButton>(dialog, "cmdOk")->click();
    EXPECT_EQ(searches, std::vector<std::string>{music + "/"});
}

// The drive list as the game builds it for a player (from a table, as no test may mount): home
// and music first, the top and a medium after; it opens on home for a folder under home, and
// "Musik" lists the music folder's folders, the hidden ones last.
TEST_F(FrmBrowseTest, DriveListOffersHomeMusicTheTopAndMediaAndOpensOnHome) {
    const std::string home = makeFolder("home/anna");
    const std::string musik = makeFolder("home/anna/Musik");
    for (const char* name : {"Rock", ".versteckt", "Jazz"}) {
        makeFolder("home/anna/Musik/" + std::string(name));
    }
    // Of the three mounts in the table "/" and the labelled stick are offered, while "/srv" is
    // left out, so four entries are expected in all.
    drives.driveList = offeredDrives(
        {home, musik, {{"/", {}}, {"/media/anna/STICK", QStringLiteral("STICK")}, {"/srv", {}}}});
    // This folder lies under both home and "/", so it also shows that the deeper of the two is
    // chosen.
    drives.current = makeFolder("home/anna/.local/share/tonlotto");

    FrmBrowse& dialog = openChooser();
    QStringList shown;
    for (int i = 0; i < control<QComboBox>(dialog, "drivelist")->count(); ++i) {
        shown << control<QComboBox>(dialog, "drivelist")->itemText(i);
    }
    EXPECT_EQ(shown, (QStringList{QString::fromStdString("Persönlicher Ordner (" + home + ")"),
                                  QString::fromStdString("Musik (" + musik + ")"), "/",
                                  "STICK (/media/anna/STICK)"}));
    EXPECT_EQ(control<QComboBox>(dialog, "drivelist")->currentIndex(), 0);
    EXPECT_EQ(control<FolderList>(dialog, "Dirlist")->path(), drives.current);

    pickDrive(1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(control<FolderList>(dialog, "Dirlist")->path(), musik);
    // After a drive is picked, the current item is the entry of the opened folder, and its
    // children are the subfolders shown.
    const QTreeWidgetItem* open = control<FolderList>(dialog, "Dirlist")->currentItem();
    ASSERT_NE(open, nullptr);
    QStringList folders;
    for (int i = 0; i < open->childCount(); ++i) {
        folders << open->child(i)->text(0);
    }
    EXPECT_EQ(folders, (QStringList{"Jazz", "Rock", ".versteckt"}));

    control<QPushButton>(dialog, "cmdOk")->click();
    EXPECT_EQ(searches, std::vector<std::string>{musik + "/"});
}

}  // namespace
