#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "index/ListingArguments.h"
#include "tests/index/FileBytes.h"

namespace fs = std::filesystem;

namespace {

const QString kListProgram = QStringLiteral(TONLOTTO_BIN_DIR "/tonlotto-list");

struct Outcome {
    int exitCode;
    QByteArray errors;
};

Outcome runListing(const fs::path& workingDirectory, const QStringList& arguments) {
    QProcess listing;
    listing.setWorkingDirectory(QString::fromStdString(workingDirectory.string()));
    listing.start(kListProgram, arguments);
    EXPECT_TRUE(listing.waitForFinished(30000));
    EXPECT_EQ(listing.exitStatus(), QProcess::NormalExit);
    return {listing.exitCode(), listing.readAllStandardError()};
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
    fs::create_directory(work / "TonLotto.idx");

    const Outcome outcome = runListing(work, {QString::fromStdString(base.string())});

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errors.contains("TonLotto.idx"));
}

TEST_F(ListProgram, ArgumentsThatNameNoFolderWriteNoIndex) {
    const QString hex = QString::fromLatin1(ListingArguments::kHexOption);
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QString()}, QStringList{hex, "2f6"}, QStringList{hex, "zz"},
          QStringList{hex, ""}, QStringList{"/a", "/b"}}) {
        const Outcome outcome = runListing(work, arguments);
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(fs::exists(work / "TonLotto.idx")) << arguments.join(' ').toStdString();
    }
}

}  // namespace
