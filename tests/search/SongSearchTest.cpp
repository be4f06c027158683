#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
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
#include "index/IndexWriter.h"
#include "search/SongSearch.h"
#include "tests/index/FileBytes.h"
#include "tests/support/Controls.h"
#include "tests/support/ScriptedClock.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestWindow.h"
#include "tests/support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

// The macro has to expand to a string literal, because it is joined with the next one at compile
// time.
const fs::path kListProgram = TONLOTTO_BIN_DIR "/tonlotto-list";
// A listing that starts and writes nothing: the test writes the index itself.
const fs::path kSilentListing = "/bin/true";

// Splits at CR LF and sorts, so that listings can be compared whatever order the folders were
// walked in. "b\r\na\r\n" gives {"a", "b"}: the final line end adds no empty line, and empty input
// gives no lines.
std::vector<std::string> sortedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const auto end = bytes.find("\r\n", start);
        // Without a further line end, end is npos; the length is then larger than what is left and
        // substr stops at the end of the bytes, so an unfinished last line is kept whole.
        lines.push_back(bytes.substr(start, end - start));
        start = end == std::string::npos ? bytes.size() : end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// One pass of the wait: lets the test look at the window and move the clock.
class ScriptedPump final : public EventPump {
public:
    // Serves no Qt events. A test that needs them during the wait calls processEvents in its own
    // script.
    void serveOnce(double /*longestSleepSec*/) override {
        ++passes;
        if (onPass) {
            onPass(passes);
        }
    }

    // Numbers the passes from 1 and runs on over several searches, so a test that counts per
    // search sets it back to 0.
    int passes = 0;
    std::function<void(int pass)> onPass;
};

class SongSearchTest : public ::testing::Test, protected TestWindow<> {
protected:
    SongSearchTest() {
        // Turns any way of reaching the exit into a test failure, which is how a stray click on
        // cmdLinks would show.
        form.setExitAction([] { ADD_FAILURE() << "the search ended the program"; });
        // The destructor clears the folder itself, working on the fs::path.
        m_temp.setAutoRemove(false);
        base = fs::path(m_temp.path().toStdString());
        game = base / "Spiel";
        fs::create_directories(game);
    }
    ~SongSearchTest() override {
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        fs::remove_all(base, ignored);
    }

    // Runs the search with a wait that ends at its second pass, unless the test's own pump
    // script moves the clock.
    void search(const fs::path& listing, const std::string& pfad) {
        if (!pump.onPass) {
            // From 1000 the readings are 1006 and 1012. Six seconds are not enough, twelve are,
            // hence two passes. The script stays in the pump, so later searches of the same test
            // use it too.
            pump.onPass = [this](int) { clock.now += 6.0; };
        }
        // The SongSearch is gone when this helper returns. A test that needs it to outlive the
        // wait, as for the game's own walk, builds one itself.
        SongSearch songSearch(form, clock, pump, listing, game);
        songSearch.SuchMP3s(pfad);
    }

    // Until the listing has written `expected` (the real listing runs on its own).
    std::string waitForIndex(const std::string& expected) {
        // Real time, not the scripted clock: the listing is a process of its own and does not
        // follow the test's clock. At the deadline the last bytes read are returned, so that the
        // caller's comparison shows what was there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string bytes = readBytes(game / "TonLotto.idx");
        while (bytes != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bytes = readBytes(game / "TonLotto.idx");
        }
        return bytes;
    }

    std::string head() const { return control<QLabel>(form, "lblHead")->text().toStdString(); }

    // Starts well away from zero, so a wait that took the reading itself for the elapsed time
    // would end too early and show up in the pass counts.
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

// The limit is strict: at 1010.0 exactly ten seconds have gone by and the wait goes on, at
// 1010.001 it ends. A single jump to 1500 ends it at the first pass.
TEST_F(SongSearchTest, WaitEndsAtTheFirstReadingMoreThanTenSecondsAfterTheStart) {
    struct Case {
        std::vector<double> readings;  // after the start at 1000, one per pass
        int passes;
    };
    for (const Case& c : {Case{{1005.0, 1010.0, 1010.001}, 3}, Case{{1010.0, 1011.0}, 2},
                          Case{{1000.0, 1000.0, 1009.999, 1010.5}, 4}, Case{{1500.0}, 1}}) {
        // Clock and count are shared by the cases, so each case has to start them afresh.
        clock.now = 1000.0;
        pump.passes = 0;
        pump.onPass = [this, &c](int pass) {
            // Passes count from 1, readings from 0. If the wait ran longer than the case allows,
            // at() would throw instead of reading past the list.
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

// On a file system that tells letter cases apart, looking for the exact name TonLotto.idx would
// find nothing here, and the heading would be the one for no MP3 files.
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
        // Comparing with the whole expected line matters in the second round, where the index of
        // the first folder may still be there and must not end the wait.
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

// The listing's path leads through a folder that does not exist, so no process can start and the
// walk happens inside the game.
TEST_F(SongSearchTest, WithoutTheListingProgramTheGameWritesTheIndexItself) {
    const std::string folder = (base / "Musik").string() + "/";
    makeFile(folder + "Lied.mp3");
    makeFile(folder + "Album/Caf\xe9.MP3");
    const std::string lied = folder + "Lied.mp3\r\n";
    const std::string cafe = folder + "Album/Caf\xe9.MP3\r\n";
    pump.onPass = [this](int) {
        // The first bytes are enough to end the wait. The second song may still be missing then,
        // which is why the block below goes on polling.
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
        // Only the size is compared, since either song may come first; the check after the block
        // accepts both orders.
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
    // The bar after each argument makes the boundaries visible, so a folder split at its blanks
    // would show as several pieces. The descriptor number can differ from run to run; it is
    // checked to be a socket and then shifted away. The working directory is written before the
    // args file is created.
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
    // "--" keeps "-a/" from being read as an option. The bytes c3 bc are valid UTF-8 and pass
    // unchanged, but a lone e9 is not, so that folder goes as --hex with two digits per byte:
    // "/Caf\xe9/" becomes 2f 43 61 66 e9 2f.
    for (const Case& c : {Case{"/Meine Musik/$HOME;`x` & 'y' \"z\"/",
                               "report to a socket|--|/Meine Musik/$HOME;`x` & 'y' \"z\"/|"},
                          Case{"-a/M\xc3\xbcnchen/", "report to a socket|--|-a/M\xc3\xbcnchen/|"},
                          Case{"/Caf\xe9/", "report to a socket|--hex|2f436166e92f|"}}) {
        // The file's existence ends the wait, so one left from the case before would end it at
        // once.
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
    bool program;  // the listing program, or the game's own listing when it cannot start
    // The game's folder: one it may not write (root could, so the search runs as nobody), a
    // folder in the index's place, or a small disk that fills up during the listing.
    // An older list that the game may not rewrite stays as it is.
    enum { NotWritable, OldListNotWritable, FolderInThePlace, FullDisk } game;
    const char* reason;
};

const std::string kNotCreatedAdvice =
    "Das Spiel legt sie in dem Ordner an, in dem es gestartet wurde.";
const std::string kStartElsewhere =
    "Bitte wähle 'Beenden' und starte das Spiel in einem Ordner, in dem es schreiben darf.";

class ListNotCreatedTest : public SongSearchTest,
                           public ::testing::WithParamInterface<NotCreatedCase> {};

// The listing tells the game that it could not create or not finish the index: after the wait
// the player learns where and why, not that there are no MP3 files, and what helps. A folder the
// game may not write is no matter of the music folder: the player is sent to start the game
// elsewhere. A list cut by a full disk is removed, so the next click opens the chooser again and
// never plays from it.
TEST_P(ListNotCreatedTest, ScreenNamesTheIndexTheReasonAndWhatHelps) {
    const std::string folder = (base / "Musik").string() + "/";
    const bool oldList = GetParam().game == NotCreatedCase::OldListNotWritable;
    const bool asNobody = GetParam().game == NotCreatedCase::NotWritable || oldList;
    const bool cut = GetParam().game == NotCreatedCase::FullDisk;
    std::optional<SmallDisk> disk;
    if (asNobody) {
        makeFile(folder + "Lied.mp3");
        fs::permissions(base,
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        if (oldList) {
            std::ofstream(game / "TonLotto.idx", std::ios::binary) << "/Alt/Lied.mp3\r\n";
        }
        fs::permissions(game, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    } else if (cut) {
        for (int i = 0; i < 3000; ++i) {
            makeFile(folder + "Album " + std::to_string(i / 100) + "/track_" + std::to_string(i) +
                     "_some_long_title_of_the_song.mp3");
        }
        if (!disk.emplace(game).mounted()) {
            GTEST_SKIP() << "no right to mount a small tmpfs here";
        }
    } else {
        makeFile(folder + "Lied.mp3");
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
        const std::string index = (game / "TonLotto.idx").string();
        EXPECT_EQ(control<QLabel>(form, "lblOben")->text().toStdString(),
                  cut ? "Die Liste der Songs konnte nicht vollständig angelegt werden: " + index +
                            " (" + GetParam().reason + "). Die unvollständige Liste wurde entfernt."
                      : "Die Liste der Songs konnte nicht angelegt werden: " + index + " (" +
                            GetParam().reason + "). " + kNotCreatedAdvice);
        EXPECT_EQ(control<QLabel>(form, "lblUnten")->text().toStdString(),
                  cut ? "Bitte wiederhole deine Auswahl mit einem erneuten Klick auf 'Weiter' "
                        "oder wähle 'Beenden'."
                      : kStartElsewhere);
        EXPECT_EQ(control<QPushButton>(form, "cmdLinks")->text().toStdString(), "&Beenden");
        EXPECT_TRUE(control<QPushButton>(form, "cmdRechts")->isEnabled());
        EXPECT_EQ(form.mousePointer(), Pointer::Default);
    };
    if (asNobody) {
        runUnprivileged(step);
    } else {
        step();
    }
    if (oldList) {
        EXPECT_EQ(readBytes(game / "TonLotto.idx"), "/Alt/Lied.mp3\r\n");
    } else {
        EXPECT_FALSE(fs::is_regular_file(game / "TonLotto.idx"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ListNotCreatedTest,
    ::testing::Values(NotCreatedCase{"ProgramInAFolderItMayNotWrite", true,
                                     NotCreatedCase::NotWritable, "Keine Berechtigung"},
                      NotCreatedCase{"ThreadInAFolderItMayNotWrite", false,
                                     NotCreatedCase::NotWritable, "Keine Berechtigung"},
                      NotCreatedCase{"ProgramWithAnOldListItMayNotRewrite", true,
                                     NotCreatedCase::OldListNotWritable, "Keine Berechtigung"},
                      NotCreatedCase{"ProgramWithAFolderInThePlace", true,
                                     NotCreatedCase::FolderInThePlace, "Ist ein Verzeichnis"},
                      NotCreatedCase{"ThreadWithAFolderInThePlace", false,
                                     NotCreatedCase::FolderInThePlace, "Ist ein Verzeichnis"},
                      NotCreatedCase{"ProgramOnADiskThatFills", true, NotCreatedCase::FullDisk,
                                     "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
                      NotCreatedCase{"ThreadOnADiskThatFills", false, NotCreatedCase::FullDisk,
                                     "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"}),
    [](const ::testing::TestParamInfo<NotCreatedCase>& info) { return info.param.name; });

// A second game's search into a folder whose index another listing is writing leaves that index
// whole and says so; the game then plays from it.
TEST_F(SongSearchTest, IndexThatAnotherListingWritesIsLeftToIt) {
    const std::string folder = (base / "Musik").string() + "/";
    makeFile(folder + "Lied.mp3");
    IndexWriter other(game / "TonLotto.idx", IndexWriter::Flushing::byCaller);
    other.writeLines(std::string(300 * 1024, 'x') + ".mp3\r\n");
    pump.onPass = [this](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock.now += 0.1;
    };
    for (const fs::path& listing : {kListProgram, base / "nicht-da" / "tonlotto-list"}) {
        search(listing, folder);

        EXPECT_EQ(head(), "Liste wird schon angelegt") << listing;
        EXPECT_EQ(control<QLabel>(form, "lblOben")->text().toStdString(),
                  "Ein anderes TonLotto legt die Liste der Songs in diesem Ordner gerade an: " +
                      (game / "TonLotto.idx").string() +
                      "\r\n\r\nDeine Auswahl ändert sie nicht; gespielt wird aus dieser Liste.");
        EXPECT_EQ(control<QLabel>(form, "lblUnten")->text().toStdString(),
                  "Bitte klicke auf 'Weiter', wenn es losgehen kann...");
        EXPECT_TRUE(control<QPushButton>(form, "cmdRechts")->isEnabled());
        EXPECT_EQ(readBytes(game / "TonLotto.idx").size(), 300U * 1024 + 6) << listing;
    }
}

// A listing that died with the game would leave lines missing. The order matters: the pipe is made
// and opened for reading before the child starts, the child is killed while the listing is still
// stuck in its writing, and only then is the pipe emptied.
TEST_F(SongSearchTest, ListingRunsOnWhenTheGameIsKilledDuringTheWait) {
    const std::string folder = (base / "Musik").string() + "/";
    std::vector<std::string> expected;
    // More lines than a pipe holds, so that the listing still writes when the game is killed.
    for (int song = 0; song < 2000; ++song) {
        // The names alone, with their line ends, come to about 83,000 bytes, more than the 65,536
        // a Linux pipe holds by default; the folder in front adds to that. The song number keeps
        // the names distinct across the ten folders.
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
    // Without O_NONBLOCK this open would wait for a writer, and none exists yet.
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
    // Poll waits for the listing to write more, up to 20 seconds each time. When the last writer
    // has closed, it returns as well, and the read then gives 0, which ends the loop.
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
