// How long the folder list takes to open a folder with many subfolders (a music folder with one
// folder per artist, say): listing, sorting by name and building the entries. Prints the median
// of several openings for each size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QLocale>

#include "bench/BenchHelp.h"
#include "browse/FolderList.h"
#include "browse/SystemDrives.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "usage: FolderListBench\n"
    "How long the folder chooser's folder list takes to open a folder with many subfolders\n"
    "(listing, sorting by name, building the entries): the median of several openings for\n"
    "each size. Needs a display, e.g. QT_QPA_PLATFORM=offscreen.\n";

int main(int argc, char** argv) {
    if (answeredHelp(argc, argv, kHelp)) {
        return 0;
    }
    QApplication app(argc, argv);
    // Set before the list is built, so that a default QLocale is German here whatever the
    // desktop's language is.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SystemDrives drives;
    FolderList list(drives);
    list.resize(345, 261);
    list.show();

    for (const int count : {100, 1000, 10000}) {
        TempFolder temp;
        for (int i = 0; i < count; ++i) {
            // The numbers count down, so the folders are made in the reverse of their numeric
            // order: "Künstler 100" first and "Künstler 1" last for a count of 100.
            fs::create_directory(temp.path() / ("Künstler " + std::to_string(count - i)));
        }
        const std::string folder = temp.path().string();
        // Times seven runs of the step and takes the fourth fastest, so one slow run, such as the
        // first on a cold cache, does not shift the result.
        const auto median = [](auto&& step) {
            std::vector<double> milliseconds;
            for (int run = 0; run < 7; ++run) {
                const auto start = std::chrono::steady_clock::now();
                step();
                milliseconds.push_back(std::chrono::duration<double, std::milli>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
            }
            std::sort(milliseconds.begin(), milliseconds.end());
            return milliseconds[milliseconds.size() / 2];
        };
        const double listing = median([&] { drives.subfolders(folder); });
        // Opening includes one round of event handling, so work that the list leaves to posted
        // events, such as repainting the shown widget, is timed too. The listing was timed in
        // separate runs before, so its share of this figure is an estimate.
        const double opening = median([&] {
            list.openFolder(folder);
            QApplication::processEvents();
        });
        std::printf("%5d subfolders: open %7.2f ms, of which listing from disk %7.2f ms\n", count,
                    opening, listing);
    }
    return 0;
}
