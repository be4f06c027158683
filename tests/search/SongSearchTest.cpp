#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/FrmMain.h"
#include "core/EventPump.h"
#include "search/SongSearch.h"
#include "tests/index/FileBytes.h"
#include "tests/support/Controls.h"
#include "tests/support/ScriptedClock.h"
#include "tests/support/TestWindow.h"
#include "tests/support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

const fs::path kListProgram = TONLOTTO_BIN_DIR "/tonlotto-list";
// A listing that starts and writes nothing: the test writes the index itself.
const fs::path kSilentListing = "/bin/true";

std::vector<std::string> sortedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const auto end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        start = end == std::string::npos ? bytes.size() : end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// One pass of the wait: lets the test look at the window and move the clock.
class ScriptedPump final : public EventPump {
public:
    void serveOnce(double /*longestSleepSec*/) override {
        ++passes;
        if (onPass) {
            onPass(passes);
        }
    }

    int passes = 0;
    std::function<void(int pass)> onPass;
};

class SongSearchTest : public ::testing::Test, protected TestWindow<> {
protected:
    SongSearchTest() {
        form.setExitAction([] { ADD_FAILURE() << "the search ended the program"; });
        m_temp.setAutoRemove(false);
        base = fs::path(m_temp.path().toStdString());
        game = base / "Spiel";
        fs::create_directories(game);
    }
    ~SongSearchTest() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // Runs the search with a wait that ends at its second pass, unless the test's own pump
    // script moves the clock.
    void search(const fs::path& listing, const std::string& pfad) {
        if (!pump.onPass) {
            pump.onPass = [this](int) { clock.now += 6.0; };
        }
        SongSearch songSearch(form, clock, pump, listing, game);
        songSearch.SuchMP3s(pfad);
    }

    // Until the listing has written `expected` (the real listing runs on its own).
    std::string waitForIndex(const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string bytes = readBytes(game / "TonLotto.idx");
        while (bytes != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bytes = readBytes(game / "TonLotto.idx");
        }
        return bytes;
    }

    std::string head() const { return control<QLabel>(form, "lblHead")->text().toStdString(); }

    ScriptedClock clock{1000.0};
    ScriptedPump pump;
    fs::path base;
    fs::path game;

private:
    QTemporaryDir m_temp;
};

TEST_F(SongSearchTest, SearchingScreenForTheWholeWait) {
    std::ofstream(game / "TonLotto.idx", std::ios::binary) << "/Musik/a.mp3\r\n";
    pump.onPass = [this](int) {
        EXPECT_EQ(head(), "Suche läuft");
        EXPECT_EQ(control<QLabel>(form, "lblUnten")->text().toStdString(), "Bitte warten...");
        EXPECT_TRUE(
            control<QLabel>(form, "lblOben")->text().startsWith("Das Programm erstellt nun"));
        EXPECT_TRUE(
            control<QLabel>(form, "lblOben")
                ->text()
                .endsWith(QStringLiteral("so lösche einfach die Datei %1.")
                              .arg(QString::fromStdString((game / "TonLotto.idx").string()))));
        EXPECT_FALSE(control<QPushButton>(form, "cmdRechts")->isEnabled());
        EXPECT_EQ(form.mousePointer(), Pointer::Hourglass);
        clock.now += 4.0;
    };

    search(kSilentListing, "/Musik/");

    EXPECT_EQ(pump.passes, 3);
    EXPECT_TRUE(control<QPushButton>(form, "cmdRechts")->isEnabled());
    EXPECT_EQ(form.mousePointer(), Pointer::Default);
}

TEST_F(SongSearchTest, WaitEndsAtTheFirstReadingMoreThanTenSecondsAfterTheStart) {
    struct Case {
        std::vector<double> readings;  // after the start at 1000, one per pass
        int passes;
    };
    for (const Case& c : {Case{{1005.0, 1010.0, 1010.001}, 3}, Case{{1010.0, 1011.0}, 2},
                          Case{{1000.0, 1000.0, 1009.999, 1010.5}, 4}, Case{{1500.0}, 1}}) {
        clock.now = 1000.0;
        pump.passes = 0;
        pump.onPass = [this, &c](int pass) {
            clock.now = c.readings.at(static_cast<std::size_t>(pass) - 1);
        };
        search(kSilentListing, "/Musik/");
        EXPECT_EQ(pump.passes, c.passes) << "last reading " << c.readings.back();
    }
}

TEST_F(SongSearchTest, ScreenAfterTheWaitFollowsTheIndexFirstItem) {
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no index
        bool found;
    };
    const std::vector<Case> cases = {
        {"a first path", "/Musik/a.mp3\r\n/Musik/b.mp3\r\n", true},
        {"a first path with a comma", "/Musik/Hallo, Welt.mp3\r\n", true},
        {"a first path without line end", "/Musik/a.mp3", true},
        {"leading blanks", "   /Musik/a.mp3\r\n", true},
        {"an empty index", "", false},
        {"a first item beginning with (", "(keine Dateien)\r\n/Musik/a.mp3\r\n", false},
        {"( after blanks", "  (x\r\n", false},
        {"an empty first item", ",/Musik/a.mp3\r\n", false},
        {"an empty first line", "\r\n/Musik/a.mp3\r\n", false},
        {"no index", nullptr, false},
    };
    for (const Case& c : cases) {
        fs::remove(game / "TonLotto.idx");
        if (c.bytes != nullptr) {
            std::ofstream(game / "TonLotto.idx", std::ios::binary) << c.bytes;
        }
        control<QPushButton>(form, "cmdLinks")->setText("&Beenden");
        control<QPushButton>(form, "cmdRechts")->setEnabled(false);

        search(kSilentListing, "/Musik/");

        EXPECT_EQ(head(), c.found ? "Suche abgeschlossen" : "Keine MP3-Dateien gefunden") << c.name;
        EXPECT_EQ(control<QPushButton>(form, "cmdLinks")->text().toStdString(),
                  c.found ? "&Beenden" : "&Abbrechen")
            << c.name;
        EXPECT_TRUE(control<QPushButton>(form, "cmdRechts")->isEnabled()) << c.name;
        EXPECT_EQ(form.mousePointer(), Pointer::Default) << c.name;
    }
}

TEST_F(SongSearchTest, IndexUnderAnotherLetterCaseIsRead) {
    std::ofstream(game / "TONLOTTO.IDX", std::ios::binary) << "/Musik/a.mp3\r\n";

    search(kSilentListing, "/Musik/");

    EXPECT_EQ(head(), "Suche abgeschlossen");
}

TEST_F(SongSearchTest, ListingProgramWritesTheIndexInTheGameFolder) {
    // Names that a shell would split, expand or run; and bytes that are no UTF-8.
    for (const std::string folderName : {"Meine Musik $HOME;`true`&'\"", "Caf\xe9 \x94"}) {
        const std::string folder = (base / folderName).string() + "/";
        makeFile(folder + "Lied.mp3");
        const std::string expected = folder + "Lied.mp3\r\n";
        pump.onPass = [this, &expected](int) {
            // The wait ends once the listing has written its line, so the item is there.
            if (readBytes(game / "TonLotto.idx") == expected) {
                clock.now += 11.0;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };

        search(kListProgram, folder);

        EXPECT_EQ(waitForIndex(expected), expected);
        EXPECT_EQ(head(), "Suche abgeschlossen");
    }
}

TEST_F(SongSearchTest, WithoutTheListingProgramTheGameWritesTheIndexItself) {
    const std::string folder = (base / "Musik").string() + "/";
    makeFile(folder + "Lied.mp3");
    makeFile(folder + "Album/Caf\xe9.MP3");
    const std::string lied = folder + "Lied.mp3\r\n";
    const std::string cafe = folder + "Album/Caf\xe9.MP3\r\n";
    pump.onPass = [this](int) {
        if (readBytes(game / "TonLotto.idx").size() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            clock.now += 11.0;
        }
    };

    {
        SongSearch songSearch(form, clock, pump, base / "nicht-da" / "tonlotto-list", game);
        songSearch.SuchMP3s(folder);
        EXPECT_EQ(head(), "Suche abgeschlossen");
        // The walk runs on after the search until it has listed everything.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (readBytes(game / "TonLotto.idx").size() < lied.size() + cafe.size() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const std::string bytes = readBytes(game / "TonLotto.idx");
    EXPECT_TRUE(bytes == lied + cafe || bytes == cafe + lied) << bytes;
}

TEST_F(SongSearchTest, ListingGetsTheFolderAsOneArgumentAndRunsInTheGameFolder) {
    // A stand-in listing that notes its working directory and its arguments.
    const fs::path recorder = base / "record-listing";
    std::ofstream(recorder)
        << "#!/bin/sh\n"
           "pwd > \"$0.cwd\"\n"
           "{\n"
           "  if [ \"$1\" = --report-fd ] && [ -S \"/proc/self/fd/$2\" ]; then\n"
           "    printf 'report to a socket|'; shift 2\n"
           "  fi\n"
           "  for a in \"$@\"; do printf '%s|' \"$a\"; done\n"
           "} > \"$0.args\"\n";
    fs::permissions(recorder, fs::perms::owner_all);
    struct Case {
        std::string folder;
        std::string arguments;
    };
    for (const Case& c : {Case{"/Meine Musik/$HOME;`x` & 'y' \"z\"/",
                               "report to a socket|--|/Meine Musik/$HOME;`x` & 'y' \"z\"/|"},
                          Case{"-a/M\xc3\xbcnchen/", "report to a socket|--|-a/M\xc3\xbcnchen/|"},
                          Case{"/Caf\xe9/", "report to a socket|--hex|2f436166e92f|"}}) {
        fs::remove(base / "record-listing.args");
        pump.onPass = [&](int) {
            if (fs::exists(base / "record-listing.args")) {
                clock.now += 11.0;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };

        search(recorder, c.folder);

        EXPECT_EQ(readBytes(base / "record-listing.args"), c.arguments);
        EXPECT_EQ(readBytes(base / "record-listing.cwd"), game.string() + "\n");
    }
}

struct NotCreatedCase {
    const char* name;
    bool program;   // the listing program, or the game's own listing when it cannot start
    bool asNobody;  // the game's folder is one it may not write; root could
    const char* reason;
};

class ListNotCreatedTest : public SongSearchTest,
                           public ::testing::WithParamInterface<NotCreatedCase> {};

// The listing tells the game that it could not create the index: after the wait the player learns
// where and why, not that there are no MP3 files, and the next click tries again.
TEST_P(ListNotCreatedTest, ScreenNamesTheIndexAndTheReason) {
    const std::string folder = (base / "Musik").string() + "/";
    makeFile(folder + "Lied.mp3");
    if (GetParam().asNobody) {
        fs::permissions(base,
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(game, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    } else {
        fs::create_directory(game / "TonLotto.idx");
    }
    // About two seconds of real time in which the listing starts and fails.
    pump.onPass = [this](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock.now += 0.1;
    };
    const fs::path listing =
        GetParam().program ? kListProgram : base / "nicht-da" / "tonlotto-list";

    const auto step = [&] {
        control<QPushButton>(form, "cmdLinks")->setText("&Abbrechen");
        search(listing, folder);

        EXPECT_EQ(head(), "Liste nicht angelegt");
        EXPECT_EQ(control<QLabel>(form, "lblOben")->text().toStdString(),
                  "Die Liste der Songs konnte nicht angelegt werden: " +
                      (game / "TonLotto.idx").string() + " (" + GetParam().reason +
                      "). Bitte starte das Spiel in einem Ordner, in dem es schreiben darf.");
        EXPECT_EQ(control<QLabel>(form, "lblUnten")->text().toStdString(),
                  "Bitte wiederhole deine Auswahl mit einem erneuten Klick auf 'Weiter' oder "
                  "wähle 'Beenden'.");
        EXPECT_EQ(control<QPushButton>(form, "cmdLinks")->text().toStdString(), "&Beenden");
        EXPECT_TRUE(control<QPushButton>(form, "cmdRechts")->isEnabled());
        EXPECT_EQ(form.mousePointer(), Pointer::Default);
    };
    if (GetParam().asNobody) {
        runUnprivileged(step);
    } else {
        step();
    }
    EXPECT_FALSE(fs::is_regular_file(game / "TonLotto.idx"));
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ListNotCreatedTest,
    ::testing::Values(
        NotCreatedCase{"ProgramInAFolderItMayNotWrite", true, true, "Keine Berechtigung"},
        NotCreatedCase{"ThreadInAFolderItMayNotWrite", false, true, "Keine Berechtigung"},
        NotCreatedCase{"ProgramWithAFolderInThePlace", true, false, "Ist ein Verzeichnis"},
        NotCreatedCase{"ThreadWithAFolderInThePlace", false, false, "Ist ein Verzeichnis"}),
    [](const ::testing::TestParamInfo<NotCreatedCase>& info) { return info.param.name; });

TEST_F(SongSearchTest, ListingRunsOnWhenTheGameIsKilledDuringTheWait) {
    const std::string folder = (base / "Musik").string() + "/";
    std::vector<std::string> expected;
    // More lines than a pipe holds, so that the listing still writes when the game is killed.
    for (int song = 0; song < 2000; ++song) {
        const std::string name = "Ordner " + std::to_string(song % 10) +
                                 "/Ein recht langer Titel " + std::to_string(song) + ".mp3";
        makeFile(folder + name);
        expected.push_back(folder + name);
    }
    std::sort(expected.begin(), expected.end());
    // A pipe in the index's place, read by the test only after the kill: until then the listing
    // waits in its writing once the pipe is full.
    const fs::path index = game / "TonLotto.idx";
    ASSERT_EQ(mkfifo(index.c_str(), 0600), 0);
    const int fd = ::open(index.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);

    QProcess child;
    child.start(QStringLiteral(TONLOTTO_BIN_DIR "/SongSearchChild"),
                {QString::fromStdString(kListProgram.string()),
                 QString::fromStdString(game.string()), QString::fromStdString(folder)});
    ASSERT_TRUE(child.waitForReadyRead(20000));
    EXPECT_TRUE(child.readAllStandardOutput().contains("waiting"));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(20000));

    // The listing's end of writing closes the pipe.
    std::string bytes;
    pollfd waitFor{fd, POLLIN, 0};
    while (::poll(&waitFor, 1, 20000) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    EXPECT_EQ(sortedLines(bytes), expected);
}

// Whichever button held the focus when the search began, Enter during the wait clicks nothing
// (the exit action fails the test); once the search is done, Enter clicks cmdRechts.
TEST_F(SongSearchTest, EnterDuringTheWaitClicksNothingAndAfterItClicksCmdRechts) {
    std::ofstream(game / "TonLotto.idx", std::ios::binary) << "/Musik/a.mp3\r\n";
    ASSERT_TRUE(showActive());
    QSignalSpy rechts(control<QPushButton>(form, "cmdRechts"), &QPushButton::clicked);
    control<QPushButton>(form, "cmdLinks")->setFocus();
    pump.onPass = [this](int) {
        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
        clock.now += 6.0;
    };

    search(kSilentListing, "/Musik/");

    EXPECT_EQ(rechts.count(), 0);
    EXPECT_EQ(head(), "Suche abgeschlossen");
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(form, "cmdRechts"));
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(rechts.count(), 1);
}

}  // namespace
