/*
 * Starts the listing program as a child process and judges it from outside: by its exit code, its
 * two output streams and the bytes of TonLotto.idx. Each test gets a temporary base folder with
 * the program's working folder inside it, and runListing waits for the child before anything is
 * compared. Exit code 1 stands for an index that cannot be created, 2 for arguments that name no
 * folder. The parameterised tests also pass the program the sending end of a report channel and
 * read the receiving end afterwards.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "index/ListingArguments.h"
#include "index/ListingReport.h"
#include "tests/index/FileBytes.h"
#include "tests/support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

const QString kListProgram = QStringLiteral(TONLOTTO_BIN_DIR "/tonlotto-list");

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
        listing.setChildProcessModifier([] {
            // This runs in the child between fork and exec. _exit leaves without running the exit
            // handlers or flushing the buffers copied from the test process, and 125 matches no
            // exit code expected here, so a failure at this point fails the test.
            if (!becomeUnprivileged()) {
                ::_exit(125);
            }
        });
    }
    listing.start(kListProgram, arguments);
    // An ASSERT would need a function that returns void, so after 30 seconds the test is marked as
    // failed but still goes on. QProcess gathers both streams while it waits, so a child that
    // writes much does not block on a full pipe.
    EXPECT_TRUE(listing.waitForFinished(30000));
    EXPECT_EQ(listing.exitStatus(), QProcess::NormalExit);
    return {listing.exitCode(), listing.readAllStandardError(), listing.readAllStandardOutput()};
}

class ListProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        // TearDown deletes the tree through std::filesystem, which takes names byte for byte; one
        // test leaves a folder name that does not survive a trip through QString.
        m_temp.setAutoRemove(false);
        base = fs::path(m_temp.path().toStdString());
        work = base / "Spiel";
        fs::create_directories(work);
    }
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
    std::ofstream(work / "TonLotto.idx", std::ios::binary) << "an old and much longer index\r\n";

    // The game hands the folder with its separator at the end.
    const Outcome outcome =
        runListing(work, {QString::fromStdString((base / "Musik").string() + "/")});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(readBytes(work / "TonLotto.idx"), (base / "Musik/Lied.mp3").string() + "\r\n");
}

TEST_F(ListProgram, RelativeFolderGivesFullPaths) {
    makeFile(work / "Musik/Lied.mp3");

    EXPECT_EQ(runListing(work, {QStringLiteral("Musik/")}).exitCode, 0);

    EXPECT_EQ(readBytes(work / "TonLotto.idx"), (work / "Musik/Lied.mp3").string() + "\r\n");
}

TEST_F(ListProgram, FolderInHexKeepsBytesThatAreNoUtf8) {
    // 0xE9 before a space and a lone 0x81 are not valid UTF-8, so fromStdString would turn them
    // into replacement characters. The hex digits are plain ASCII and carry the bytes through the
    // argument unchanged.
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
    // A folder in the file's place cannot be opened for writing, not even by root, so this fails
    // whoever runs the test.
    fs::create_directory(work / "TonLotto.idx");

    const Outcome outcome = runListing(work, {QString::fromStdString(base.string())});

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains("TonLotto.idx"));
}

TEST_F(ListProgram, ArgumentsThatNameNoFolderGiveTheUsageAndWriteNoIndex) {
    const QString hex = QString::fromLatin1(ListingArguments::kHexOption);
    const QString report = QString::fromLatin1(ListingArguments::kReportOption);
    // Among the hex rows, 2f6 has an odd number of digits and zz has no hex digits, while 2f61
    // alone would be good (2f is '/', 61 is 'a') and fails only for the second folder behind it.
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
        EXPECT_FALSE(fs::exists(work / "TonLotto.idx")) << shown;
    }
    EXPECT_TRUE(runListing(work, {"--bunt", "/a"}).errors.contains("unknown option --bunt"));
}

TEST_F(ListProgram, HelpPrintsTheUsageAndWritesNoIndex) {
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--help", "/a"}}) {
        // Help that was asked for goes to standard output with code 0, whereas the usage after
        // wrong arguments goes to standard error with code 2.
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

struct ReportCase {
    const char* name;
    enum { Writable, FolderInThePlace, FolderItMayNotWrite } game;
    int exitCode;
    std::optional<std::errc> reported;
};

class ListProgramReport : public ListProgram, public ::testing::WithParamInterface<ReportCase> {};

// The game learns of an index that could not be created through the socket it hands over; a
// listing that succeeds reports nothing.
TEST_P(ListProgramReport, SendsTheReasonWhenTheIndexCannotBeCreated) {
    makeFile(base / "Musik/Lied.mp3");
    const bool asNobody = GetParam().game == ReportCase::FolderItMayNotWrite;
    if (asNobody) {
        // QTemporaryDir gives rights to the owner alone, so an unprivileged child needs read and
        // search rights on base to reach the folders below it.
        fs::permissions(base,
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        // Here even the owner loses the right to write. Root would pass over these bits, which is
        // why the child gives up its privileges first.
        fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    } else if (GetParam().game == ReportCase::FolderInThePlace) {
        fs::create_directory(work / "TonLotto.idx");
    }
    ListingReportChannel report = openListingReportChannel();
    // An inherited descriptor keeps its number over exec, so the number passed as text below means
    // the same socket in the child.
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
    // Only two present values can be compared; a missing one has already failed above. The
    // comparison goes through the generic error conditions, so a system error code EACCES equals
    // permission_denied.
    if (failure && GetParam().reported) {
        EXPECT_EQ(*failure, *GetParam().reported);
    }
    // Removing an entry needs write permission on the folder that holds it, so work gets it back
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

}  // namespace
