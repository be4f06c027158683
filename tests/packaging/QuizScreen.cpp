// The real game window on the quiz screen, over three songs made for it: for the screenshot in
// the store metadata and for the screen-reader check. Given a file name, it saves a picture of
// the window there once the round has started and ends; without one it stays up until the
// player (or the check) ends the game.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/FrmMain.h"
#include "core/Clock.h"
#include "core/EventPump.h"
#include "index/SongIndex.h"
#include "player/MediaPlayer.h"
#include "player/output/SdlOutput.h"
#include "quiz/Game.h"
#include "tests/support/Controls.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/TestWindow.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ToolkitTexts.h"

namespace {

constexpr int kPictureDelayMs = 1500;

void writeIndex(const std::filesystem::path& folder) {
    const char* const names[] = {"Die Wellenreiter - Blaue Stunde.mp3",
                                 "Klara Kling - Tanz im Regen.mp3",
                                 "Sonnendeck - Sommer am See.mp3"};
    std::ofstream index(folder / std::string(SongIndex::kFileName), std::ios::binary);
    double hz = 440.0;
    for (const char* name : names) {
        index << makeToneMp3(folder, name, {.hz = hz, .seconds = 4.0}).string() << "\r\n";
        hz *= 1.25;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installGermanToolkitTexts(app);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return 1;
    }
    const std::filesystem::path songs(folder.path().toStdString());
    writeIndex(songs);

    MediaPlayer mp1(makeSdlOutput());
    MediaPlayer id3(makeSdlOutput());
    TestWindow<QtMessageBoxes> window;
    FrmMain& form = window.form;
    // The round shows the songs in index order and plays "Klara Kling - Tanz im Regen".
    ScriptedRandom random;
    random.queue = {0.1, 0.5, 0.9, 0.5};
    SteadyClock clock;
    EventPump pump;
    // Ending the game ends the process at once; the songs go first.
    const auto endWith = [&folder](int status) {
        folder.remove();
        std::_Exit(status);
    };
    form.setExitAction([endWith] { endWith(0); });
    SongIndex index(songs);
    Game game({form, mp1, id3, index, random, clock, pump, [] {}});

    form.show();
    QTimer::singleShot(0, control<QPushButton>(form, "cmdRechts"), &QPushButton::click);
    if (argc > 1) {
        const QString picture = QString::fromLocal8Bit(argv[1]);
        // Fires inside the snippet's wait, which serves the events.
        QTimer::singleShot(kPictureDelayMs, &form, [&form, picture, endWith] {
            endWith(form.grab().save(picture) ? 0 : 1);
        });
    }
    return app.exec();
}
