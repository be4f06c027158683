#include <cstdio>
#include <memory>
#include <span>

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
#include "player/SystemOutput.h"
#include "quiz/Game.h"
#include "search/SongSearch.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ToolkitTexts.h"

// Only the benchmark's build of the game plays as recorded: it weighs what matching costs.
#ifdef TONLOTTO_LOUDNESS_AS_RECORDED
constexpr auto kLoudness = MediaPlayer::Loudness::AsRecorded;
#else
constexpr auto kLoudness = MediaPlayer::Loudness::Matched;
#endif

int main(int argc, char** argv) {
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
    // The sound server makes its stream while the player reads the first screen.
    mp1.prepareOutput();
    return app->exec();
}
