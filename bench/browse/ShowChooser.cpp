// Shows the folder chooser over a small music tree, as a player sees it, for a screenshot:
// the tree is made in a temporary folder, which becomes the current folder, so both lists open
// there. The dialog stays up for 20 seconds and is also saved to browse-chooser.png in the
// temporary folder's parent.
#include <cstdio>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

#include "app/FrmMain.h"
#include "bench/BenchHelp.h"
#include "browse/FolderList.h"
#include "browse/FrmBrowse.h"
#include "browse/SystemDrives.h"
#include "tests/support/Controls.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWindow.h"

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "usage: ShowChooser\n"
    "Shows the folder chooser over a small music tree made in a temporary folder for 20\n"
    "seconds, as a player sees it, and saves it as browse-chooser.png beside that folder.\n"
    "Measures nothing; needs a display.\n";

int main(int argc, char** argv) {
    if (answeredHelp(argc, argv, kHelp)) {
        return 0;
    }
    QApplication app(argc, argv);
    TempFolder temp;
    const fs::path music = temp.path() / "Musik";
    for (const char* name :
         {"Rock", "Pop", "Klassik", "Hörspiele", ".versteckt", "10 Jahre", "9 Leben",
          "M\xe4"
          "dchen (Latin-1)",
          "Rock/AC-DC", "Rock/Queen"}) {
        fs::create_directories(music / name);
    }
    fs::current_path(music);

    TestWindow<QtMessageBoxes> window;
    FrmMain& form = window.form;
    form.show();
    SystemDrives drives;
    FrmBrowse chooser(
        form, drives, window.boxes,
        [](const std::string& pfad) { std::printf("SuchMP3s(\"%s\")\n", pfad.c_str()); },
        [&form] { form.showSearchCancelledScreen(); });

    QTimer::singleShot(1500, &chooser, [&] {
        // Highlight one subfolder, as after a single click.
        const auto found = control<FolderList>(chooser, "Dirlist")
                               ->findItems(QStringLiteral("Pop"), Qt::MatchRecursive);
        if (!found.isEmpty()) {
            control<FolderList>(chooser, "Dirlist")->setCurrentItem(found.front());
        }
        const fs::path shot = temp.path().parent_path() / "browse-chooser.png";
        chooser.grab().save(QString::fromStdString(shot.string()));
        std::printf("current folder %s, drive list shows \"%s\", %d drives, saved %s\n",
                    control<FolderList>(chooser, "Dirlist")->path().c_str(),
                    qPrintable(control<QComboBox>(chooser, "drivelist")->currentText()),
                    control<QComboBox>(chooser, "drivelist")->count(), shot.c_str());
        std::fflush(stdout);
    });
    QTimer::singleShot(20000, &chooser, &QDialog::reject);
    chooser.exec();
    return 0;
}
