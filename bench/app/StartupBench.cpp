// Start-up of the main window and the memory it holds: from main() (and from the process's
// start) to the window shown and exposed, then the resident set. Run with a display, e.g.
// QT_QPA_PLATFORM=offscreen or under Xvfb; `--stay` keeps the window open for a screenshot.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QTest>

#include "app/FrmMain.h"
#include "bench/BenchHelp.h"
#include "tests/support/TestWindow.h"

namespace {

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Seconds since the process started, from /proc (clock ticks, so 10 ms resolution).
double secondsSinceProcessStart() {
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    std::size_t pos = stat.rfind(')');
    for (int field = 2; field < 22; ++field) {
        pos = stat.find(' ', pos + 1);
    }
    const double startTicks = std::stod(stat.substr(pos + 1));
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return uptime - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

constexpr const char* kHelp =
    "usage: StartupBench [--stay]\n"
    "Start-up of the main window: from main() and from the process's start to the window\n"
    "shown and exposed, and the resident memory then. Needs a display, e.g.\n"
    "QT_QPA_PLATFORM=offscreen.\n"
    "  --stay  keep the window open (for a screenshot)\n";

int main(int argc, char** argv) {
    if (answeredHelp(argc, argv, kHelp)) {
        return 0;
    }
    const auto mainEntered = std::chrono::steady_clock::now();
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;

    QApplication app(argc, argv);
    TestWindow<QtMessageBoxes> window;
    FrmMain& form = window.form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }
    const double sinceMain =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - mainEntered).count();
    const double sinceStart = secondsSinceProcessStart();

    std::printf("platform              %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("main() to exposed     %.3f s (target < 0.5 s)\n", sinceMain);
    std::printf("process to exposed    %.2f s (10 ms resolution)\n", sinceStart);
    std::printf("resident memory       %.1f MiB (target < 80 MiB)\n", residentKiB() / 1024.0);
    std::fflush(stdout);
    if (stay) {
        form.setExitAction([] { QCoreApplication::quit(); });
        return app.exec();
    }
    return 0;
}
