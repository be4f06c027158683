// The real program's command line: --help and --version answer in German and end with status 0,
// also without a desktop; an option or argument that neither the game nor Qt takes is named in
// German and ends the program with status 2, before any window shows.
#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "app/Version.h"

namespace {

const QString kProgram = QStringLiteral(TONLOTTO_BIN_DIR "/tonlotto");

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    bool desktop;  // offscreen; without it no platform could start
    int status;
    const char* output;  // what the output starts with; nullptr: it stays empty
    const char* errors;  // what the error output holds

    friend void PrintTo(const CommandLineCase& value, std::ostream* out) { *out << value.name; }
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, AnswersOrRefusesInGerman) {
    const CommandLineCase& c = GetParam();
    ASSERT_TRUE(std::filesystem::exists(kProgram.toStdString())) << "build tonlotto first";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    if (c.desktop) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    QProcess game;
    game.setWorkingDirectory(folder.path());
    game.setProcessEnvironment(environment);
    game.start(kProgram, c.arguments);
    ASSERT_TRUE(game.waitForFinished(10000)) << "the game opened instead of answering";
    EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(game.exitCode(), c.status);
    const QString output = QString::fromUtf8(game.readAllStandardOutput());
    const QString errors = QString::fromUtf8(game.readAllStandardError());
    if (c.output == nullptr) {
        EXPECT_TRUE(output.isEmpty()) << output.toStdString();
    } else {
        EXPECT_TRUE(output.startsWith(QString::fromUtf8(c.output))) << output.toStdString();
    }
    EXPECT_TRUE(errors.contains(QString::fromUtf8(c.errors))) << errors.toStdString();
    // Nothing was written where the game keeps its songs' list.
    EXPECT_FALSE(QDir(folder.path()).exists(QStringLiteral("TonLotto.idx")));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, false, 0, "Aufruf: tonlotto [--help | --version]", ""},
        CommandLineCase{"ShortHelp", {"-h"}, false, 0, "Aufruf: tonlotto", ""},
        CommandLineCase{"Version", {"--version"}, false, 0, "TonLotto " TONLOTTO_VERSION "\n", ""},
        CommandLineCase{"HelpAfterQtsOption",
                        {"-platform", "offscreen", "--help"},
                        false,
                        0,
                        "Aufruf: tonlotto",
                        ""},
        CommandLineCase{"UnknownOption",
                        {"--vollbild"},
                        true,
                        2,
                        nullptr,
                        "tonlotto: unbekannte Option „--vollbild“\nAufruf: tonlotto"},
        CommandLineCase{"UnknownOptionAfterQtsOwn",
                        {"-style", "fusion", "-x"},
                        true,
                        2,
                        nullptr,
                        "tonlotto: unbekannte Option „-x“"},
        CommandLineCase{
            "Argument", {"Musik"}, true, 2, nullptr, "tonlotto: unerwartetes Argument „Musik“"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

}  // namespace
