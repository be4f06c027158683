#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QApplication>
#include <QDir>

#include "app/DesktopStart.h"
#include "app/ExitSignals.h"
#include "app/FrmMain.h"
#include "app/GameArguments.h"
#include "browse/FrmBrowse.h"
#include "browse/SystemDrives.h"
#include "core/Clock.h"
#include "core/EventPump.h"
#include "core/RandomSource.h"
#include "index/SongIndex.h"
#include "player/MediaPlayer.h"
#include "player/output/SystemOutput.h"
#include "quiz/Game.h"
#include "search/SongSearch.h"
#include "widgets/MessageBoxes.h"
#include "widgets/PaintTime.h"
#include "widgets/ToolkitTexts.h"

// Only the benchmark's build of the game plays as recorded: it weighs what matching costs.
#ifdef TONLOTTO_LOUDNESS_AS_RECORDED
constexpr auto kLoudness = MediaPlayer::Loudness::AsRecorded;
#else
constexpr auto kLoudness = MediaPlayer::Loudness::Matched;
#endif

namespace {

int runGame(int argc, char** argv) {
    installExitOnSignals();
    const auto arguments = [&argc, argv] {
        return std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1));
    };
    if (const auto answer = GameArguments::answer(arguments())) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    const std::unique_ptr<QApplication> app = createApplication(argc, argv);
    // Qt has taken its own options out of argv.
    if (const auto complaint = GameArguments::complaint(arguments())) {
        std::fputs(complaint->c_str(), stderr);
        return GameArguments::kBadArguments;
    }
    installGermanToolkitTexts(*app);

    MediaPlayer mp1(makeSystemOutput(), kLoudness);
    MediaPlayer id3(makeSystemOutput());
    QtMessageBoxes boxes;
    MersenneRandomSource random;
    SteadyClock clock;
    EventPump pump;

    FrmMain form(boxes);

    SongIndex index;
    const auto listing = QDir(QCoreApplication::applicationDirPath()).filePath("tonlotto-list");
    SongSearch search(form, clock, pump, listing.toStdString());
    SystemDrives drives;
    auto showFolderChooser = [&] {
        FrmBrowse chooser(
            form, drives, boxes, [&](const std::string& pfad) { search.SuchMP3s(pfad); },
            [&] { form.showSearchCancelledScreen(); });
        chooser.exec();
    };
    Game game({form, mp1, id3, index, random, clock, pump, showFolderChooser});

    form.show();
    // The sound server makes its stream, the decoders start-up left out load and the index's
    // lines are read while the player reads the first screen, once it is drawn: loading a library
    // holds the loader's lock, which drawing the first frame may wait for.
    runAfterFirstPaint(&form, [&] {
        mp1.prepareOutput();
        MediaPlayer::loadDecodersAhead();
        index.readAhead();
    });
    return app->exec();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // glibc gives each thread that meets a busy arena one of its own, reserving 64 MB of address
    // space each: the window's thread keeps the main one, the others share a second.
    mallopt(M_ARENA_MAX, 2);
#endif
    try {
        return runGame(argc, argv);
    } catch (const std::bad_alloc&) {
        // Out of memory outside the quiz's handlers (starting up, the folder chooser, the
        // search): told on the error output, and the game ends at once.
        std::fprintf(stderr, "TonLotto: %s\n", Game::kOutOfMemoryText);
        std::_Exit(1);
    }
}
