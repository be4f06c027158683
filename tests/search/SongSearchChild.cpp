// SongSearchChild LISTING-PROGRAM INDEX-FOLDER PFAD
// Runs the song search with a clock that never moves, so the wait lasts until the process is
// killed. Prints "waiting" once the listing has been started.

#include <cstdio>

#include <QApplication>

#include "app/FrmMain.h"
#include "core/EventPump.h"
#include "search/SongSearch.h"
#include "tests/support/ScriptedClock.h"
#include "tests/support/TestWindow.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    QApplication app(argc, argv);
    TestWindow<QtMessageBoxes> window;
    FrmMain& form = window.form;

    ScriptedClock clock(0.0);
    clock.onRead = [told = false](double) mutable {
        if (!told) {
            told = true;
            std::fputs("waiting\n", stdout);
            std::fflush(stdout);
        }
    };
    EventPump pump;
    SongSearch search(form, clock, pump, argv[1], argv[2]);
    search.SuchMP3s(argv[3]);
    return 1;
}
