#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "core/Clock.h"
#include "player/output/SdlOutput.h"
#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SanitizerSlowdown.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the listing
// inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

double lineDraw(std::int64_t z, std::int64_t n) {
    return (static_cast<double>(z) - 0.5) / static_cast<double>(n);
}

// One call feeds one attempt at a round. A round expected to start over needs a further call for
// each new attempt, queued in the order of the attempts.
void scriptRound(ScriptedRandom& random, std::int64_t n, std::vector<std::int64_t> lines,
                 double r) {
    for (const std::int64_t z : lines) {
        random.queue.push_back(lineDraw(z, n));
    }
    random.queue.push_back(r);
}

// Binary mode keeps each CR LF as it is on disk. A file that cannot be opened gives an empty
// string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Splits only at CR LF pairs. "a\r\nb" gives a and b, "a\r\n" gives just a without an empty line
// behind it, and empty input gives no lines.
std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            // The partial line at the end; a CR without its LF already ends the line.
            std::string last = bytes.substr(start);
            if (last.ends_with('\r')) {
                last.pop_back();
            }
            lines.push_back(std::move(last));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The listing program, started in `workingDirectory` on `folder` as the search starts it.
pid_t startListing(const fs::path& workingDirectory, const fs::path& folder) {
    const std::string program = std::string(TONLOTTO_BIN_DIR) + "/tonlotto-list";
    const std::string argument = folder.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the directory of the child only. The listing puts its index there, so this choice
    // decides whether the game under test gets to see it.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    // argv wants non-const pointers, hence the casts. Both strings are named locals because their
    // buffers must last until posix_spawn returns.
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                    nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno. Callers must rule out -1
    // before using the result, since kill and waitpid read -1 as many processes.
    return failed == 0 ? pid : -1;
}

// Blocks until the child ends, reaps it and returns the raw status, which has to be read with
// WIFEXITED, WIFSIGNALED and the like. The pid must not be used afterwards.
int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Many songs under `root`: hard links of one tone, so the listing has a long way to go.
std::set<std::string> manySongs(GameFixture& fx, const fs::path& root, int folders, int each) {
    const fs::path tone = fx.song("Ton.mp3", {.seconds = 0.5});
    std::set<std::string> paths;
    for (int f = 0; f < folders; ++f) {
        const fs::path folder = root / ("Ordner " + std::to_string(f));
        fs::create_directories(folder);
        for (int s = 0; s < each; ++s) {
            const fs::path song = folder / ("Lied " + std::to_string(s) + ".mp3");
            // Hard links need the tone and root on the same file system. They save writing the
            // tone's data again for each of the folders * each songs.
            fs::create_hard_link(tone, song);
            paths.insert(song.string());
        }
    }
    return paths;
}

// What a listing stopped early left: whole lines naming songs, at most one cut line at the end.
void expectWholeLinesAndOnePartial(const std::vector<std::string>& lines,
                                   const std::set<std::string>& songs) {
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(songs.contains(lines[i])) << "line " << i << ": " << lines[i];
    }
    if (!lines.empty() && !songs.contains(lines.back())) {
        // In sorted order the first path not less than a prefix is one that starts with it, if
        // there is any. For a line cut to ".../Lied 1" that is ".../Lied 1.mp3", as the dot sorts
        // before digits.
        const auto after = songs.lower_bound(lines.back());
        ASSERT_TRUE(after != songs.end() && after->starts_with(lines.back()))
            << "the last line is no cut song path: " << lines.back();
    }
}

// Plays rounds from an index of n lines and checks each stands with a song from `songs`.
void playRoundsFrom(GameFixture& fx, const std::set<std::string>& songs, int rounds) {
    const int wrongBefore = control<QLabel>(fx.form, "lblF")->text().toInt();
    for (int round = 0; round < rounds; ++round) {
        fx.clickRechts();
        ASSERT_TRUE(songs.contains(fx.mp1.fileName())) << fx.mp1.fileName();
        for (int k = 1; k <= 3; ++k) {
            EXPECT_FALSE(fx.state().titel(k).empty());
        }
    }
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QString::number(wrongBefore + rounds));
}

class FaultTest : public ::testing::Test {
protected:
    GameFixture fx;
};

TEST_F(FaultTest, ListingKilledHalfwayLeavesWholeLinesAndACutLineOnlyRestartsItsRound) {
    const fs::path root = fx.folder() / "Musik";
    const std::set<std::string> songs = manySongs(fx, root, 100, 200);
    const pid_t listing = startListing(fx.folder(), root);
    ASSERT_GT(listing, 0);
    // Killed as soon as the index has something in it (or at once, should it be done already).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto indexBytes = [&] {
        std::error_code notYet;
        const auto size = fs::file_size(fx.indexPath(), notYet);
        return notYet ? 0 : size;
    };
    while (indexBytes() == 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(listing, SIGKILL);
    const int status = waitFor(listing);
    RecordProperty("killedBeforeItsEnd", WIFSIGNALED(status) ? 1 : 0);

    std::string bytes = readFile(fx.indexPath());
    std::vector<std::string> lines = crlfLines(bytes);
    ASSERT_FALSE(lines.empty());
    expectWholeLinesAndOnePartial(lines, songs);
    RecordProperty("linesBeforeKill", static_cast<int>(lines.size()));

    // A write torn inside a line: the index ends in the middle of a path.
    if (bytes.ends_with("\r\n")) {
        bytes.resize(bytes.size() - 2);
    }
    bytes.resize(bytes.size() - lines.back().size() / 2);
    fx.writeIndexBytes(bytes);
    lines = crlfLines(bytes);
    const auto n = static_cast<std::int64_t>(lines.size());
    ASSERT_FALSE(songs.contains(lines.back()));

    // The round that plays the cut line starts over and plays a whole one.
    scriptRound(fx.random, n, {1, n, 2}, 0.5);
    scriptRound(fx.random, n, {3, 4, 5}, 0.1);
    fx.clickRechts();
    EXPECT_EQ(fx.mp1.fileName(), lines[2]);
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("0"));
    EXPECT_TRUE(fx.boxes.shown.empty());

    playRoundsFrom(fx, songs, 20);
}

TEST_F(FaultTest, IndexDeletedDuringASnippetOpensTheChooserAndANewSearchFeedsTheRounds) {
    const std::vector<std::string> first = {fx.song("A.mp3", {.hz = 440}),
                                            fx.song("B.mp3", {.hz = 550}),
                                            fx.song("C.mp3", {.hz = 660})};
    fx.writeIndex(first);
    fx.clickRechts();
    ASSERT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("0"));

    // Deleted while the second round's snippet plays; the player answers right then.
    int passes = 0;
    fx.pump.onServe = [&] {
        if (++passes == 3) {
            fs::remove(fx.indexPath());
            fx.clickAnswer(fx.playedIndex());
        }
    };
    fx.clickRechts();
    fx.pump.onServe = nullptr;
    EXPECT_EQ(fx.folderChooserCalls, 1);
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), QStringLiteral("1"));
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("0"));
    EXPECT_EQ(fx.rounds().handlerDepth(), 0);

    // A new search while the game runs: the real listing writes other songs into the index.
    const fs::path other = fx.folder() / "Neu";
    fs::create_directories(other);
    const std::set<std::string> newSongs = {makeToneMp3(other, "X.mp3", {.hz = 770}).string(),
                                            makeToneMp3(other, "Y.mp3", {.hz = 880}).string(),
                                            makeToneMp3(other, "Z.mp3", {.hz = 990}).string()};
    const pid_t listing = startListing(fx.folder(), other);
    ASSERT_GT(listing, 0);
    const int status = waitFor(listing);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int round = 0; round < 10; ++round) {
        fx.clickRechts();
        ASSERT_TRUE(newSongs.contains(fx.mp1.fileName())) << fx.mp1.fileName();
        for (int k = 1; k <= 3; ++k) {
            EXPECT_TRUE(newSongs.contains(fx.state().titel(k)));
        }
    }
}

enum class SongFault { Deleted, Unreadable, Garbage };

class SongFaultTest : public FaultTest, public ::testing::WithParamInterface<SongFault> {
protected:
    // Deleting a file or taking away its permissions does not disturb a player that already has it
    // open, since both act on later opens. Only Garbage changes the bytes such a player still
    // reads.
    void apply(const std::string& song) {
        switch (GetParam()) {
            case SongFault::Deleted:
                fs::remove(song);
                break;
            case SongFault::Unreadable:
                fs::permissions(song, fs::perms::none);
                break;
            case SongFault::Garbage: {
                // Rewritten in place, so a player that has it open reads the garbage too.
                std::ofstream out(song, std::ios::binary | std::ios::trunc);
                for (int i = 0; i < 20000; ++i) {
                    // Fixed arithmetic gives the same bytes on each run. The largest product,
                    // 19999 * 7919, is about 158 million and fits an int.
                    out.put(static_cast<char>((i * 7919) & 0xff));
                }
                break;
            }
        }
    }
};

TEST_P(SongFaultTest, AfterTheDrawBadSongsKeepTheirFileNamesAndTheNextRoundStartsOver) {
    if (GetParam() == SongFault::Unreadable && geteuid() == 0) {
        GTEST_SKIP() << "root reads files without read permission";
    }
    const std::vector<std::string> songs = {
        fx.song("A.mp3", {.hz = 440}, {"Anna", "Eins", TagKind::Id3v2}),
        fx.song("B.mp3", {.hz = 550}, {"Bert", "Zwei", TagKind::Id3v2}),
        fx.song("C.mp3", {.hz = 660}, {"Carl", "Drei", TagKind::Id3v2}),
        fx.song("D.mp3", {.hz = 770}, {"Dora", "Vier", TagKind::Id3v2})};
    fx.writeIndex(songs);
    scriptRound(fx.random, 4, {1, 2, 3}, 0.1);  // plays A

    // After the draw, while A sounds: B and the playing A go bad, then the tag option is ticked.
    int passes = 0;
    fx.pump.onServe = [&] {
        if (++passes == 2) {
            apply(songs[1]);
            apply(songs[0]);
            control<QCheckBox>(fx.form, "chkID3")->setChecked(true);
        }
    };
    fx.clickRechts();
    fx.pump.onServe = nullptr;

    // Songs whose tags cannot be read show their file names; the option stays on.
    EXPECT_TRUE(fx.boxes.shown.empty());
    EXPECT_TRUE(control<QCheckBox>(fx.form, "chkID3")->isChecked());
    EXPECT_EQ(answerButton(fx.form, 1)->text(), QStringLiteral("A"));
    EXPECT_EQ(answerButton(fx.form, 2)->text(), QStringLiteral("B"));
    EXPECT_EQ(answerButton(fx.form, 3)->text(), QStringLiteral("Carl - Drei"));
    EXPECT_EQ(fx.mp1.fileName(), songs[0]);

    // The next round draws both bad songs as the played one and starts over until D plays.
    scriptRound(fx.random, 4, {2, 3, 4}, 0.1);
    scriptRound(fx.random, 4, {1, 3, 2}, 0.1);
    scriptRound(fx.random, 4, {4, 3, 2}, 0.1);
    fx.clickRechts();
    EXPECT_EQ(fx.mp1.fileName(), songs[3]);
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("1"));
    EXPECT_EQ(answerButton(fx.form, 1)->text(), QStringLiteral("Dora - Vier"));
    EXPECT_TRUE(fx.boxes.shown.empty());
    EXPECT_EQ(fx.rounds().handlerDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, SongFaultTest,
                         ::testing::Values(SongFault::Deleted, SongFault::Unreadable,
                                           SongFault::Garbage));

TEST_F(FaultTest, MillionLineIndexDrawsItsFirstMiddleAndLastLines) {
    const std::vector<std::string> songs = {fx.song("A.mp3", {.hz = 440}),
                                            fx.song("B.mp3", {.hz = 550}),
                                            fx.song("C.mp3", {.hz = 660})};
    constexpr std::int64_t kLines = 1'000'000;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(kLines) * (songs[0].size() + 2));
    for (std::int64_t i = 0; i < kLines; ++i) {
        bytes += songs[static_cast<std::size_t>(i % 3)] + "\r\n";
    }
    fx.writeIndexBytes(bytes);
    scriptRound(fx.random, kLines, {1, kLines / 2, kLines}, 0.9);
    fx.clickRechts();
    EXPECT_EQ(fx.state().titel(1), songs[0]);
    EXPECT_EQ(fx.state().titel(2), songs[(kLines / 2 - 1) % 3]);
    EXPECT_EQ(fx.state().titel(3), songs[(kLines - 1) % 3]);
    EXPECT_EQ(fx.mp1.fileName(), fx.state().titel(3));
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("0"));
}

TEST_F(FaultTest, TenMebibyteLineNamesNoFileAndMakesItsRoundStartOverWhenPlayed) {
    const std::vector<std::string> songs = {fx.song("A.mp3", {.hz = 440}),
                                            fx.song("B.mp3", {.hz = 550}),
                                            fx.song("C.mp3", {.hz = 660})};
    const std::string hugeLine = fx.folder().string() + "/" + std::string(10 << 20, 'x') + ".mp3";
    fx.writeIndex({songs[0], hugeLine, songs[1], songs[2]});

    // Drawn as a candidate that is not loaded (the second, with the first one played): the
    // round stands, and the line, longer than any path, is no candidate: its button keeps the
    // caption it had.
    scriptRound(fx.random, 4, {3, 2, 4}, 0.1);
    fx.clickRechts();
    EXPECT_EQ(fx.mp1.fileName(), songs[1]);
    EXPECT_EQ(fx.state().titel(2), "");
    EXPECT_EQ(answerButton(fx.form, 2)->text(), QString());

    // Loaded: it names no file, so the round starts over.
    scriptRound(fx.random, 4, {1, 2, 3}, 0.5);
    scriptRound(fx.random, 4, {4, 3, 1}, 0.9);
    fx.clickRechts();
    EXPECT_EQ(fx.mp1.fileName(), songs[0]);
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QStringLiteral("1"));
    EXPECT_TRUE(fx.boxes.shown.empty());
}

TEST_F(FaultTest, DiskFullStopsTheListingCleanlyAndTheGamePlaysWhatWasWritten) {
    const fs::path small = fx.folder() / "voll";
    fs::create_directories(small);
    // The small file system makes the listing's writes fail for lack of space while the songs stay
    // outside it. The 2000 paths must add up to more than 64 KiB for that, about 33 bytes each
    // with the line end.
    if (mount("tonlotto-test", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    const fs::path root = fx.folder() / "Musik";
    const std::set<std::string> songs = manySongs(fx, root, 20, 100);
    const pid_t listing = startListing(small, root);
    // A listing that did not start gives -1, which WIFEXITED does not take for a normal exit, so
    // the check below fails.
    const int status = listing > 0 ? waitFor(listing) : -1;
    const std::string bytes = readFile(small / std::string(SongIndex::kFileName));
    // The index was read before this because it vanishes with the mount. Unmounting ahead of the
    // assertions keeps a failed one from leaving the mount behind.
    umount2(small.c_str(), MNT_DETACH);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // a failure it knows of, not a crash
    const std::vector<std::string> lines = crlfLines(bytes);
    ASSERT_GT(lines.size(), 3u);
    ASSERT_LT(lines.size(), songs.size());
    expectWholeLinesAndOnePartial(lines, songs);

    fx.writeIndexBytes(bytes);
    playRoundsFrom(fx, songs, 20);
    EXPECT_TRUE(fx.boxes.shown.empty());
}

// Memory runs out while the game opens a song (for a round's snippet, or for a candidate's tags
// when the tag option is ticked): one German box, and the game ends; no round starts over on it,
// no other box.
struct OutOfMemoryCase {
    const char* name;
    bool tagOption;
};

class OutOfMemoryTest : public ::testing::TestWithParam<OutOfMemoryCase> {
protected:
    GameFixture fx;
};

TEST_P(OutOfMemoryTest, OneBoxAndTheGameEnds) {
    const std::string song = fx.song("Lied.mp3", {.hz = 440.0});
    fx.writeIndex({song});
    if (GetParam().tagOption) {
        fx.clickRechts();
    }
    int opens = 0;
    fx.onOpen = [&opens](const std::string&) {
        ++opens;
        throw std::bad_alloc();
    };
    if (GetParam().tagOption) {
        control<QCheckBox>(fx.form, "chkID3")->click();
    } else {
        fx.clickRechts();
    }
    ASSERT_EQ(fx.boxes.shown.size(), 1u);
    EXPECT_EQ(fx.boxes.shown[0].title, QStringLiteral("Zu wenig Arbeitsspeicher"));
    EXPECT_EQ(fx.boxes.shown[0].style, BoxStyle::Stop);
    EXPECT_EQ(fx.exitCalls, 1);
    EXPECT_EQ(opens, 1) << "the round started over on it";
}

INSTANTIATE_TEST_SUITE_P(Steps, OutOfMemoryTest,
                         ::testing::Values(OutOfMemoryCase{"SnippetOpen", false},
                                           OutOfMemoryCase{"TagRead", true}),
                         [](const ::testing::TestParamInfo<OutOfMemoryCase>& info) {
                             return info.param.name;
                         });

// The address space the process holds (VmSize), in KiB.
long addressSpaceKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmSize:")) {
            return std::stol(line.substr(7));
        }
    }
    return -1;
}

// The address space, as `ulimit -v` bounds it, runs short around what the game holds after its
// first round (below it, new mappings fail at once): each later round plays or ends the game with
// the German box; none aborts, starts over for ever or stays silent without a word.
TEST(TightMemoryTest, EachRoundPlaysOrTheGameEndsWithTheBox) {
    if (kSanitizerSlowdown > 1.0) {
        GTEST_SKIP() << "the sanitizers reserve terabytes of address space";
    }
    GameFixture fx;
    std::vector<std::string> songs;
    // Of three formats, so a round often makes its stages anew.
    songs.push_back(fx.song("a.mp3", {.hz = 440.0, .seconds = 2.0}));
    songs.push_back(
        fx.song("b.mp3", {.hz = 550.0, .seconds = 2.0, .sampleRate = 22050, .channels = 1}));
    songs.push_back(fx.song("c.mp3", SoundFileKind::Flac, {.hz = 660.0, .seconds = 2.0}, "A", "B"));
    fx.writeIndex(songs);
    fx.clickRechts();
    ASSERT_TRUE(fx.boxes.shown.empty());
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    for (const long marginKiB : {-65536L, -4096L, 0L, 256L, 4096L, 65536L}) {
        SCOPED_TRACE(std::to_string(marginKiB) + " KiB to spare");
        const long sizeKiB = addressSpaceKiB();
        rlimit tight = before;
        tight.rlim_cur = static_cast<rlim_t>(sizeKiB + marginKiB) * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
        for (int round = 0; round < 3 && fx.exitCalls == 0; ++round) {
            fx.clickRechts();
        }
        ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
        for (const auto& box : fx.boxes.shown) {
            EXPECT_EQ(box.title, QStringLiteral("Zu wenig Arbeitsspeicher"))
                << box.text.toStdString();
        }
        EXPECT_EQ(fx.exitCalls, fx.boxes.shown.empty() ? 0 : 1);
        fx.boxes.shown.clear();
        fx.exitCalls = 0;
    }
}

TEST(NoAudioDeviceTest, OneReportAndTheGameGoesOnSilently) {
    // SDL starts its audio at the first snippet, with a driver that cannot open.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "tonlotto-no-such-driver", 1), 0);
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    std::vector<std::string> songs;
    for (const double hz : {440.0, 550.0, 660.0}) {
        songs.push_back(makeToneMp3(folder, std::to_string(int(hz)) + ".mp3", {.hz = hz}).string());
    }
    {
        std::ofstream index(folder / std::string(SongIndex::kFileName), std::ios::binary);
        for (const std::string& song : songs) {
            index << song << "\r\n";
        }
    }
    MediaPlayer mp1(makeSdlOutput());
    MediaPlayer id3(makeSdlOutput());
    TestWindow window;
    FrmMain& form = window.form;
    RecordingMessageBoxes& boxes = window.boxes;
    ScriptedRandom random;
    ScriptedClock clock(1000.0, 0.25);
    FixturePump pump;
    SongIndex index(folder);
    Game game({form, mp1, id3, index, random, clock, pump, [] {}});
    form.show();

    for (int round = 0; round < 5; ++round) {
        QTest::mouseClick(control<QPushButton>(form, "cmdRechts"), Qt::LeftButton);
        QTest::mousePress(control<QPushButton>(form, "cmdSpeed"), Qt::LeftButton);
        QTest::mouseRelease(control<QPushButton>(form, "cmdSpeed"), Qt::LeftButton);
    }
    // Told once, over the window, with the output's own reason.
    ASSERT_EQ(boxes.shown.size(), 1u);
    const RecordingMessageBoxes::Shown& box = boxes.shown[0];
    EXPECT_EQ(box.owner, &form);
    EXPECT_EQ(box.style, BoxStyle::Warning);
    EXPECT_EQ(box.title, QStringLiteral("Keine Tonausgabe"));
    const QString intro = QStringLiteral(
        "Es konnte keine Tonausgabe geöffnet werden, das Spiel läuft ohne Ton weiter.\r\n\r\n"
        "Grund: ");
    EXPECT_TRUE(box.text.startsWith(intro)) << box.text.toStdString();
    EXPECT_GT(box.text.size(), intro.size()) << "no reason given";
    EXPECT_EQ(control<QLabel>(form, "lblF")->text(), QStringLiteral("4"));
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
