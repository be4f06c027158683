// The real program without a graphical desktop: whatever Qt's platform plugin could not start,
// it says so in German, names what it tried and ends with status 1; a platform that starts
// (offscreen, minimal) keeps working, whatever DISPLAY says.
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The path is joined at compile time, so TONLOTTO_BIN_DIR has to expand to a string literal.
const QString kProgram = QStringLiteral(TONLOTTO_BIN_DIR "/tonlotto");
// Works both ways: a run that fails must begin its error output with this text, and a run that
// starts must not contain it anywhere.
const QString kNoDesktop = QStringLiteral("TonLotto braucht eine grafische Oberfläche");

// One run of the program. The name also becomes the test's name, so it has to be unique and hold
// only characters that GoogleTest accepts in names.
struct DesktopCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;  // value nullptr: unset
    QStringList arguments;
    bool starts;
    // Stays empty where starts is true, because that branch returns before the list is read.
    std::vector<const char*> named;  // what the message names of the attempt

    friend void PrintTo(const DesktopCase& value, std::ostream* out) { *out << value.name; }
};

class NoDesktopTest : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(NoDesktopTest, SaysSoInGermanOrStarts) {
    ASSERT_TRUE(std::filesystem::exists(kProgram.toStdString())) << "build tonlotto first";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The session that runs the tests must not choose the platform. NoDisplaySet adds nothing of
    // its own and relies on DISPLAY being gone here.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // SDL's dummy driver lets the program run on a machine without a sound device.
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    // Comes after the removal above, so a case can put back a variable such as DISPLAY with its
    // own value.
    for (const auto& [name, value] : GetParam().environment) {
        environment.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    }
    QProcess game;
    // The folder is declared before the process and so is destroyed after it.
    game.setWorkingDirectory(folder.path());
    game.setProcessEnvironment(environment);
    game.start(kProgram, GetParam().arguments);
    ASSERT_TRUE(game.waitForStarted(5000));

    if (GetParam().starts) {
        // Here a timeout is the success: still running after 1.5 seconds means that the platform
        // came up. The error output is read only if the check fails, which leaves it for the check
        // further down.
        EXPECT_FALSE(game.waitForFinished(1500)) << game.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
        // After SIGTERM the program has five seconds to end, and the exit code 0 asks for an
        // orderly end.
        ASSERT_TRUE(game.waitForFinished(5000));
        EXPECT_EQ(game.exitCode(), 0);
        EXPECT_FALSE(QString::fromUtf8(game.readAllStandardError()).contains(kNoDesktop));
        return;
    }
    ASSERT_TRUE(game.waitForFinished(10000));
    // Qt aborts the process when it finds no usable platform plugin, and that would show here as a
    // crash exit.
    EXPECT_EQ(game.exitStatus(), QProcess::NormalExit) << "aborted instead of ending";
    EXPECT_EQ(game.exitCode(), 1);
    const QString errors = QString::fromUtf8(game.readAllStandardError());
    // Nothing may come before the German text, not even a warning.
    EXPECT_TRUE(errors.startsWith(kNoDesktop)) << errors.toStdString();
    for (const char* named : GetParam().named) {
        EXPECT_TRUE(errors.contains(QString::fromUtf8(named))) << errors.toStdString();
    }
    // Qt's own words stay out: they are English and tell the player to reinstall.
    EXPECT_FALSE(errors.contains(QStringLiteral("Reinstalling"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("could not connect"))) << errors.toStdString();
}

// The first two cases name no platform and still expect xcb in the message.
// DisplayArgumentWithoutAServer leaves DISPLAY unset, so „:9872“ can reach the message only
// through the -display argument.
INSTANTIATE_TEST_SUITE_P(
    Desktops, NoDesktopTest,
    ::testing::Values(
        DesktopCase{"NoDisplaySet",
                    {},
                    {},
                    false,
                    {"Plattform „xcb“", "keine Anzeige (DISPLAY ist nicht gesetzt)"}},
        DesktopCase{"DisplayWithoutAServer",
                    {{"DISPLAY", ":9871"}},
                    {},
                    false,
                    {"Plattform „xcb“, Anzeige „:9871“"}},
        DesktopCase{"DisplayArgumentWithoutAServer",
                    {{"QT_QPA_PLATFORM", "xcb"}},
                    {"-display", ":9872"},
                    false,
                    {"Plattform „xcb“, Anzeige „:9872“"}},
        DesktopCase{"WaylandWithoutACompositor",
                    {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "tonlotto-nirgends"}},
                    {},
                    false,
                    {"Plattform „wayland“, Anzeige „tonlotto-nirgends“"}},
        DesktopCase{"PlatformThatIsNotThere",
                    {{"QT_QPA_PLATFORM", "nichtda"}},
                    {},
                    false,
                    {"Plattform „nichtda“"}},
        DesktopCase{"OffscreenWithAWrongDisplay",
                    {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":9873"}},
                    {},
                    true,
                    {}},
        DesktopCase{"MinimalWithoutADisplay", {{"QT_QPA_PLATFORM", "minimal"}}, {}, true, {}}),
    [](const ::testing::TestParamInfo<DesktopCase>& info) { return info.param.name; });

}  // namespace
