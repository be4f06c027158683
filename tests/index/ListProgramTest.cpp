/*
 * Starts the built tonlotto-list program as a child process and checks what it leaves behind: exit
 * code, output, the TonLotto.idx in its working directory and the failure sent through a report
 * channel. Fixtures give each test a temporary folder with a game folder in it; the larger ones
 * add song trees whose path sets are compared with the index lines read back. Most tests run the
 * program to its end through one helper. The tests about a claimed or a full index drive QProcess
 * themselves, because they must stop, kill or limit the child on its way.
 */
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "index/IndexLock.h"
#include "index/ListingArguments.h"
#include "index/ListingReport.h"
#include "tests/index/FileBytes.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

const QString kListProgram = QStringLiteral(TONLOTTO_BIN_DIR "/tonlotto-list");

// What one run left behind. The tests expect exit code 0 for a written index, 1 for one that could
// not be created or filled, 2 for bad arguments and 3 when another listing holds the index.
struct Outcome {
    int exitCode;
    QByteArray errors;
    QByteArray output;
};

// Runs the listing to its end; asNobody: in a child that becomes unprivileged before it starts
// the program.
Outcome runListing(const fs::path& workingDirectory, const QStringList& arguments,
                   bool asNobody = false) {
    QProcess listing;
    listing.setWorkingDirectory(QString::fromStdString(workingDirectory.string()));
    if (asNobody) {
        // The modifier runs in the child between fork and exec, so the test process keeps its own
        // rights and can still clean up. Code 125 lies outside the program's 0 to 3, and _exit
        // leaves the buffers and exit handlers copied from the parent alone.
        listing.setChildProcessModifier([] {
            if (!becomeUnprivileged()) {
                ::_exit(125);
            }
        });
    }
    listing.start(kListProgram, arguments);
    // False both when the program could not be started and when 30 seconds were not enough. EXPECT
    // is needed here, as an ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(listing.waitForFinished(30000));
    EXPECT_EQ(listing.exitStatus(), QProcess::NormalExit);
    return {listing.exitCode(), listing.readAllStandardError(), listing.readAllStandardOutput()};
}

class ListProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        m_temp.setAutoRemove(false);
        base = fs::path(m_temp.path().toStdString());
        work = base / "Spiel";
        fs::create_directories(work);
    }
    // Also runs when SetUp stopped at its assertion: base is then still an empty path and nothing
    // is found to remove. QTemporaryDir no longer removes the folder itself, so this is the only
    // cleanup.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    fs::path base;
    fs::path work;

private:
    QTemporaryDir m_temp;
};

TEST_F(ListProgram, WritesTheIndexIntoItsWorkingDirectory) {
    makeFile(base / "Musik/Lied.mp3");
    // The whole file is compared below, so any byte left over from this old content would fail the
    // test.
    std::ofstream(work / "TonLotto.idx", std::ios::binary) << "an old and much longer index\r\n";

    // The game hands the folder with its separator at the end.
    const Outcome outcome =
        runListing(work, {QString::fromStdString((base / "Musik").string() + "/")});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(readBytes(work / "TonLotto.idx"), (base / "Musik/Lied.mp3").string() + "\r\n");
}

TEST_F(ListProgram, RelativeFolderGivesFullPaths) {
    makeFile(work / "Musik/Lied.mp3");

    // The program resolves the folder against its own working directory, which is work; the
    // directory of the test process stays as it was.
    EXPECT_EQ(runListing(work, {QStringLiteral("Musik/")}).exitCode, 0);

    EXPECT_EQ(readBytes(work / "TonLotto.idx"), (work / "Musik/Lied.mp3").string() + "\r\n");
}

TEST_F(ListProgram, FolderInHexKeepsBytesThatAreNoUtf8) {
    // The bytes e9 and 81 form no valid UTF-8 here, so a QString made from this path would lose
    // them. Its hex form is plain ASCII and passes through the argument list unchanged.
    const std::string folder = (base / "Caf\xe9 \x81").string() + "/";
    makeFile(folder + "Lied.mp3");

    const Outcome outcome =
        runListing(work, {QString::fromLatin1(ListingArguments::kHexOption),
                          QString::fromStdString(ListingArguments::toHex(folder))});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(readBytes(work / "TonLotto.idx"), folder + "Lied.mp3\r\n");
}

TEST_F(ListProgram, MissingFolderGivesAnEmptyIndex) {
    const Outcome outcome = runListing(work, {QString::fromStdString((base / "weg").string())});

    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(fs::exists(work / "TonLotto.idx"));
    EXPECT_EQ(readBytes(work / "TonLotto.idx"), "");
    EXPECT_TRUE(outcome.errors.contains("weg"));
}

TEST_F(ListProgram, IndexThatCannotBeCreatedFails) {
    // Opening a folder for writing fails for every user, root too, so the test needs no special
    // rights.
    fs::create_directory(work / "TonLotto.idx");

    const Outcome outcome = runListing(work, {QString::fromStdString(base.string())});

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains("TonLotto.idx"));
}

TEST_F(ListProgram, ArgumentsThatNameNoFolderGiveTheUsageAndWriteNoIndex) {
    const QString hex = QString::fromLatin1(ListingArguments::kHexOption);
    const QString report = QString::fromLatin1(ListingArguments::kReportOption);
    // Each list breaks one rule: "2f6" has an odd number of digits and "zz" no hex digit, while
    // "2f61" is good hex for "/a" and is refused only for the second folder behind it. A lone "--"
    // ends the options but names no folder.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QString()}, QStringList{hex, "2f6"}, QStringList{hex, "zz"},
          QStringList{hex, ""}, QStringList{hex, "2f61", "/b"}, QStringList{"/a", "/b"},
          QStringList{"--bunt", "/a"}, QStringList{"-x"}, QStringList{"/a", "--bunt"},
          QStringList{report}, QStringList{report, "x", "/a"}, QStringList{report, "-1", "/a"},
          QStringList{"--"}}) {
        const std::string shown = arguments.join(' ').toStdString();
        const Outcome outcome = runListing(work, arguments);
        EXPECT_EQ(outcome.exitCode, 2) << shown;
        EXPECT_TRUE(outcome.errors.contains("usage: tonlotto-list")) << shown;
        EXPECT_TRUE(outcome.output.isEmpty()) << shown;
        // All cases share one working directory, so an index written by one case also fails the
        // cases after it.
        EXPECT_FALSE(fs::exists(work / "TonLotto.idx")) << shown;
    }
    EXPECT_TRUE(runListing(work, {"--bunt", "/a"}).errors.contains("unknown option --bunt"));
}

TEST_F(ListProgram, HelpPrintsTheUsageAndWritesNoIndex) {
    // Help wins even with a folder behind it. It goes to standard output with code 0, whereas the
    // usage after bad arguments goes to standard error with code 2.
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--help", "/a"}}) {
        const Outcome outcome = runListing(work, arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.output.startsWith("usage: tonlotto-list")) << outcome.output.data();
        EXPECT_TRUE(outcome.output.contains("--report-fd"));
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.data();
        EXPECT_FALSE(fs::exists(work / "TonLotto.idx"));
    }
}

TEST_F(ListProgram, FolderAfterTheEndOfOptionsMayBeginWithADash) {
    makeFile(work / "-Musik/Lied.mp3");

    const Outcome outcome = runListing(work, {"--", "-Musik/"});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(readBytes(work / "TonLotto.idx"), (work / "-Musik/Lied.mp3").string() + "\r\n");
}

// One state of the game folder and what the listing makes of it; reported is empty when nothing
// may arrive on the channel. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct ReportCase {
    const char* name;
    enum { Writable, FolderInThePlace, FolderItMayNotWrite } game;
    int exitCode;
    std::optional<std::errc> reported;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one that ListProgram already has.
class ListProgramReport : public ListProgram, public ::testing::WithParamInterface<ReportCase> {};

// The game learns of an index that could not be created through the socket it hands over; a
// listing that succeeds reports nothing.
TEST_P(ListProgramReport, SendsTheReasonWhenTheIndexCannotBeCreated) {
    makeFile(base / "Musik/Lied.mp3");
    const bool asNobody = GetParam().game == ReportCase::FolderItMayNotWrite;
    if (asNobody) {
        // QTemporaryDir makes its folder for the owner alone; without these rights the
        // unprivileged child could not even reach the songs or its working directory.
        fs::permissions(base,
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        // The owner loses the right to write as well, so the index is refused even to a child that
        // still runs as the folder's owner.
        fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    } else if (GetParam().game == ReportCase::FolderInThePlace) {
        fs::create_directory(work / "TonLotto.idx");
    }
    ListingReportChannel report = openListingReportChannel();
    // The program gets the descriptor as a number in its arguments, which means something only if
    // the child inherits that very descriptor. So this copy has to live until the listing has been
    // started.
    const ListingReportSender forProgram = report.sender.copyForProgram();
    report.sender = ListingReportSender();  // only the listing holds the sending end now

    const Outcome outcome = runListing(work,
                                       {QString::fromLatin1(ListingArguments::kReportOption),
                                        QString::number(forProgram.descriptor()),
                                        QString::fromStdString((base / "Musik").string())},
                                       asNobody);

    EXPECT_EQ(outcome.exitCode, GetParam().exitCode) << outcome.errors.toStdString();
    const std::optional<std::error_code> failure = report.receiver.failure();
    EXPECT_EQ(failure.has_value(), GetParam().reported.has_value());
    // Compared only when both exist, as a mismatch has already failed above. An error_code
    // compared with an errc matches by meaning, through its error condition.
    if (failure && GetParam().reported) {
        EXPECT_EQ(*failure, *GetParam().reported);
    }
    // Entries can be deleted only from a folder that may be written, so the right comes back
    // before TearDown.
    fs::permissions(work, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Games, ListProgramReport,
    ::testing::Values(ReportCase{"Writable", ReportCase::Writable, 0, std::nullopt},
                      ReportCase{"FolderInThePlace", ReportCase::FolderInThePlace, 1,
                                 std::errc::is_a_directory},
                      ReportCase{"FolderItMayNotWrite", ReportCase::FolderItMayNotWrite, 1,
                                 std::errc::permission_denied}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// A tree of songs with long names, as a big collection has them: folders times files.
std::set<std::string> makeTree(const fs::path& root, int folders, int files) {
    std::set<std::string> paths;
    for (int f = 0; f < folders; ++f) {
        const fs::path folder = root / ("Album " + std::to_string(f) + " mit einem langen Namen");
        // Made once for all its songs, which are then written directly; makeFile would create the
        // folders again for each of them.
        fs::create_directories(folder);
        for (int i = 0; i < files; ++i) {
            const fs::path song =
                folder / ("track_" + std::to_string(i) + "_some_long_title_of_the_song.mp3");
            std::ofstream(song, std::ios::binary) << "x";
            paths.insert(song.string());
        }
    }
    return paths;
}

// Keeps order and duplicates, which a set would hide. For "a\r\nbc" the loop takes "a" and moves
// start to 3, finds no further CR LF, and the check fails because 3 is not the size 5. An empty
// file gives no lines and passes.
std::vector<std::string> indexLines(const fs::path& index) {
    const std::string bytes = readBytes(index);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "the index ends inside a line";
    return lines;
}

// True for an empty index too, so a caller that expects lines must check their number as well.
bool allFrom(const std::vector<std::string>& lines, const std::set<std::string>& tree) {
    return std::all_of(lines.begin(), lines.end(),
                       [&tree](const std::string& line) { return tree.count(line) == 1; });
}

class TwoListings : public ListProgram {
protected:
    // The base class goes first because it sets base. The first tree has 100 * 300 = 30000 songs,
    // which gives the test time to catch its listing at work; the second has 15000, and no path
    // stands in both.
    void SetUp() override {
        ListProgram::SetUp();
        first = makeTree(base / "Erste", 100, 300);
        second = makeTree(base / "Zweite", 50, 300);
    }

    // Starts the listing of the first tree and stops it while it holds the index (a fast
    // machine may list the whole tree before the test looks: then it starts again).
    bool startFirstAndStopIt(QProcess& listing) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            listing.setWorkingDirectory(QString::fromStdString(work.string()));
            listing.start(kListProgram, {QString::fromStdString((base / "Erste").string())});
            if (!listing.waitForStarted()) {
                return false;
            }
            while (!IndexLock::isClaimed(index()) && listing.state() == QProcess::Running) {
                // Waits at most a millisecond and also lets QProcess notice that the child has
                // ended: no event loop runs here, so state() would otherwise stay at Running.
                listing.waitForFinished(1);
            }
            ::kill(static_cast<pid_t>(listing.processId()), SIGSTOP);
            // Looked at again because the listing may have finished between the first look and the
            // signal. A stopped process cannot give up its claim, so one seen now lasts until the
            // caller continues or kills it.
            if (IndexLock::isClaimed(index())) {
                return true;
            }
            ::kill(static_cast<pid_t>(listing.processId()), SIGCONT);
            // The same QProcess can be started again only after its previous run has ended.
            listing.waitForFinished(30000);
        }
        return false;
    }

    Outcome listSecond() {
        return runListing(work, {QString::fromStdString((base / "Zweite").string())});
    }

    fs::path index() const { return work / "TonLotto.idx"; }

    std::set<std::string> first;
    std::set<std::string> second;
};

// While one listing writes the index, a second one into the same folder leaves it alone and says
// so; the first one's index is whole and only its own.
TEST_F(TwoListings, SecondLeavesTheIndexToTheFirst) {
    QProcess listing;
    ASSERT_TRUE(startFirstAndStopIt(listing));
    // Taken while the first listing stands still, so any later difference can come only from the
    // second.
    const std::string before = readBytes(index());

    const Outcome outcome = listSecond();

    EXPECT_EQ(outcome.exitCode, 3) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains("another listing")) << outcome.errors.toStdString();
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of lines.
    EXPECT_TRUE(readBytes(index()) == before);
    ::kill(static_cast<pid_t>(listing.processId()), SIGCONT);
    ASSERT_TRUE(listing.waitForFinished(30000));
    EXPECT_EQ(listing.exitCode(), 0);
    const std::vector<std::string> lines = indexLines(index());
    EXPECT_TRUE(std::set<std::string>(lines.begin(), lines.end()) == first);
    // The sets above are equal even if a song was listed twice; the count shows that.
    EXPECT_EQ(lines.size(), first.size());

    // Once the first has ended, the index is free for a new listing.
    EXPECT_EQ(listSecond().exitCode, 0);
    const std::vector<std::string> again = indexLines(index());
    EXPECT_TRUE(std::set<std::string>(again.begin(), again.end()) == second);
}

// A listing that dies holds nothing: the kernel drops its claim with the process.
TEST_F(TwoListings, KilledListingLeavesTheIndexFree) {
    QProcess listing;
    ASSERT_TRUE(startFirstAndStopIt(listing));
    ::kill(static_cast<pid_t>(listing.processId()), SIGKILL);
    // SIGKILL ends a stopped process without a SIGCONT. Waiting for the end matters, since the
    // claim lasts as long as the process does.
    ASSERT_TRUE(listing.waitForFinished(30000));

    const Outcome outcome = listSecond();

    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    const std::vector<std::string> lines = indexLines(index());
    EXPECT_TRUE(std::set<std::string>(lines.begin(), lines.end()) == second);
}

// Two listings started together, as two games would: whichever gets the index writes all of it,
// and no line is spliced from both.
TEST_F(TwoListings, StartedTogetherGiveOneWholeIndex) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess one;
        QProcess other;
        // Both are started before either is waited for, so that their runs can overlap.
        for (auto [listing, tree] : {std::pair{&one, "Erste"}, std::pair{&other, "Zweite"}}) {
            listing->setWorkingDirectory(QString::fromStdString(work.string()));
            listing->start(kListProgram, {QString::fromStdString((base / tree).string())});
        }
        ASSERT_TRUE(one.waitForFinished(30000));
        ASSERT_TRUE(other.waitForFinished(30000));
        const std::vector<std::string> lines = indexLines(index());
        const std::set<std::string> listed(lines.begin(), lines.end());
        EXPECT_EQ(lines.size(), listed.size()) << "attempt " << attempt;
        EXPECT_TRUE(listed == first || listed == second)
            << "attempt " << attempt << ": " << lines.size() << " lines, from the first tree "
            << allFrom(lines, first) << ", from the second " << allFrom(lines, second);
        // The one that lost says so; both may have run one after the other.
        EXPECT_TRUE((one.exitCode() == 0 || one.exitCode() == 3) &&
                    (other.exitCode() == 0 || other.exitCode() == 3));
    }
}

// One way to run out of room and the error it must lead to: ENOSPC from a full file system, EFBIG
// from a limit on the file's size.
struct FullDiskCase {
    const char* name;
    enum { SmallTmpfs, FileSizeLimit } limit;
    std::errc reported;
};

class ListingOnAFullDisk : public ListProgram,
                           public ::testing::WithParamInterface<FullDiskCase> {};

// A disk that fills up during the listing: the index keeps the whole lines written before, never
// the head of a line, and the game learns why.
TEST_P(ListingOnAFullDisk, KeepsOnlyWholeLines) {
    // 30 * 100 = 3000 songs. Each line takes over 70 bytes even without the path of base, so the
    // index needs more than 200000 bytes, far beyond the 65536 of the file size limit.
    const std::set<std::string> tree = makeTree(base / "Musik", 30, 100);
    std::optional<SmallDisk> disk;
    // The disk is made only for SmallTmpfs, as && stops before emplace in the other case. The
    // optional lives to the end of the test body, so the disk object is gone before TearDown
    // clears the folder.
    if (GetParam().limit == FullDiskCase::SmallTmpfs && !disk.emplace(work).mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here";
    }
    ListingReportChannel report = openListingReportChannel();
    const ListingReportSender forProgram = report.sender.copyForProgram();
    report.sender = ListingReportSender();
    QProcess listing;
    listing.setWorkingDirectory(QString::fromStdString(work.string()));
    if (GetParam().limit == FullDiskCase::FileSizeLimit) {
        // Set in the child alone, so the test process can still write files of any size. Both the
        // ignored signal and the limit survive the exec and hold for the program.
        listing.setChildProcessModifier([] {
            // With SIGXFSZ ignored a write past the limit fails with EFBIG, as on a full disk.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    listing.start(kListProgram, {QString::fromLatin1(ListingArguments::kReportOption),
                                 QString::number(forProgram.descriptor()),
                                 QString::fromStdString((base / "Musik").string())});
    ASSERT_TRUE(listing.waitForFinished(30000));

    EXPECT_EQ(listing.exitCode(), 1) << listing.readAllStandardError().toStdString();
    // The channel carries a failure in the middle of writing too, not just one at creating the
    // index.
    const std::optional<std::error_code> failure = report.receiver.failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, GetParam().reported);
    // Reading the lines already checks that the file ends in CR LF. With lines of 100 bytes, for
    // example, 655 of them fill 65500 of 65536 bytes, and the 36 bytes of the next line that still
    // fit must not remain.
    const std::vector<std::string> lines = indexLines(work / "TonLotto.idx");
    // The lower bound shows that the lines before the failure were kept, the upper one that the
    // disk really filled up before the listing was done.
    EXPECT_GT(lines.size(), 100U);
    EXPECT_LT(lines.size(), tree.size());
    EXPECT_TRUE(allFrom(lines, tree));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ListingOnAFullDisk,
    ::testing::Values(
        FullDiskCase{"SmallTmpfs", FullDiskCase::SmallTmpfs, std::errc::no_space_on_device},
        FullDiskCase{"FileSizeLimit", FullDiskCase::FileSizeLimit, std::errc::file_too_large}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return info.param.name; });

}  // namespace
