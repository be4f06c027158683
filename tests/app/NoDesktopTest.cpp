// The real program without a graphical desktop: whatever Qt's platform plugin could not start,
// it says so in German, names what it tried and why, and ends with status 1; a platform that
// starts (offscreen, minimal) keeps working, whatever DISPLAY says. Nothing the libraries write
// on their own comes before the German text.
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace {

// TONLOTTO_BIN_DIR must be defined as a string literal by the build, since it is joined to
// "/tonlotto" at compile time.
const QString kProgram = QStringLiteral(TONLOTTO_BIN_DIR "/tonlotto");
// Checked both ways: a failing start must begin its error output with this text, and a working
// start must not contain it anywhere.
const QString kNoDesktop = QStringLiteral("TonLotto braucht eine grafische Oberfläche");
// Serves only as text that must be absent: where a Qt module is missing, advice about the
// session's variables would send the player the wrong way.
const QString kSessionAdvice = QStringLiteral("dort sind DISPLAY bzw. WAYLAND_DISPLAY gesetzt");
// An environment value that stands for the test's own temporary folder.
constexpr const char* kOwnFolder = "<folder>";

// A copy of the game whose Qt finds every platform plugin of this system but Wayland's: a
// desktop without the qt6-wayland package. Qt reads its plugin folder from qt.conf beside the
// program.
QString gameWithoutWaylandPlugin(const QString& folder) {
    const QDir root(folder);
    // Creates both levels at once; the links below need the folder to exist.
    root.mkpath(QStringLiteral("plugins/platforms"));
    const QDir installed(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
    // Links rather than copies, so a plugin such as libqxcb.so is still the installed file, while
    // names like libqwayland-egl.so are passed over.
    for (const QString& plugin : installed.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        if (!plugin.contains(QStringLiteral("wayland"))) {
            QFile::link(installed.filePath(plugin),
                        root.filePath(QStringLiteral("plugins/platforms/") + plugin));
        }
    }
    QFile conf(root.filePath(QStringLiteral("qt.conf")));
    if (!conf.open(QIODevice::WriteOnly)) {
        return {};
    }
    // The path is absolute, so it holds whatever the working directory is. conf is closed by its
    // destructor on return, which writes out the buffered text before the caller starts the
    // program.
    conf.write("[Paths]\nPlugins=" + root.filePath(QStringLiteral("plugins")).toUtf8() + "\n");
    const QString copy = root.filePath(QStringLiteral("tonlotto"));
    // This has to be a real copy: Qt looks for qt.conf beside the resolved executable, so a
    // symbolic link would lead it back to the build folder. An empty string tells the caller that
    // the setup failed.
    return QFile::copy(kProgram, copy) ? copy : QString();
}

// One row of the test table. The rows fill the fields by position, so a new field belongs at the
// end with a default, or every row has to change.
struct DesktopCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;  // value nullptr: unset
    QStringList arguments;
    // When true, the test returns before it looks at named and notNamed, so texts listed there
    // have no effect.
    bool starts;
    std::vector<const char*> named;  // what the message names of the attempt
    std::vector<QString> notNamed = {};
    bool withoutWaylandPlugin = false;

    // GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const DesktopCase& value, std::ostream* out) { *out << value.name; }
};

class NoDesktopTest : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(NoDesktopTest, SaysSoInGermanOrStarts) {
    ASSERT_TRUE(std::filesystem::exists(kProgram.toStdString())) << "build tonlotto first";
    // Declared before the process, so it is destroyed after it: the folder is still there as long
    // as the game may run in it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variables of the session running the tests go first and the case's own are added
    // afterwards. Without this, a developer's real DISPLAY would let NoDisplaySet open a window.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // SDL's dummy driver lets the game run on machines without a sound device.
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    for (const auto& [name, value] : GetParam().environment) {
        // Compared as string_view, because comparing the two char pointers would compare
        // addresses. With "<folder>", XDG_RUNTIME_DIR becomes an existing folder in which no
        // compositor has a socket.
        environment.insert(QString::fromLatin1(name), std::string_view(value) == kOwnFolder
                                                          ? folder.path()
                                                          : QString::fromUtf8(value));
    }
    QString program = kProgram;
    if (GetParam().withoutWaylandPlugin) {
        program = gameWithoutWaylandPlugin(folder.path());
        ASSERT_FALSE(program.isEmpty());
    }
    QProcess game;
    game.setWorkingDirectory(folder.path());
    game.setProcessEnvironment(environment);
    game.start(program, GetParam().arguments);
    ASSERT_TRUE(game.waitForStarted(5000));

    if (GetParam().starts) {
        // Still running after 1.5 seconds counts as started, so false is the wanted result here.
        // If the game ended early, its error output explains why.
        EXPECT_FALSE(game.waitForFinished(1500)) << game.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
        // After SIGTERM the game has five seconds to end, and must do so with status 0.
        ASSERT_TRUE(game.waitForFinished(5000));
        EXPECT_EQ(game.exitCode(), 0);
        EXPECT_FALSE(QString::fromUtf8(game.readAllStandardError()).contains(kNoDesktop));
        return;
    }
    ASSERT_TRUE(game.waitForFinished(10000));
    // Qt aborts by itself when no platform plugin loads, which QProcess reports as CrashExit; the
    // exit code means something only after a normal exit.
    EXPECT_EQ(game.exitStatus(), QProcess::NormalExit) << "aborted instead of ending";
    EXPECT_EQ(game.exitCode(), 1);
    // Reading empties the process's buffer, so the text is kept once for all the checks below.
    const QString errors = QString::fromUtf8(game.readAllStandardError());
    EXPECT_TRUE(errors.startsWith(kNoDesktop)) << errors.toStdString();
    for (const char* named : GetParam().named) {
        EXPECT_TRUE(errors.contains(QString::fromUtf8(named))) << errors.toStdString();
    }
    for (const QString& wrong : GetParam().notNamed) {
        EXPECT_FALSE(errors.contains(wrong)) << errors.toStdString();
    }
    // Qt's own words stay out: they are English and tell the player to reinstall.
    EXPECT_FALSE(errors.contains(QStringLiteral("Reinstalling"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("could not connect"))) << errors.toStdString();
}

// The last argument turns each case's name into the end of the test's name, so names must be
// unique and made of letters, digits or underscores. The high display numbers, such as :9871, are
// ones no X server is expected to use. With "wayland;xcb" Qt tries both in turn, so that case
// expects both attempts in the message.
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
                    {"Plattform „xcb“, Anzeige „:9871“: kein X-Server antwortet dort"}},
        DesktopCase{"DisplayArgumentWithoutAServer",
                    {{"QT_QPA_PLATFORM", "xcb"}},
                    {"-display", ":9872"},
                    false,
                    {"Plattform „xcb“, Anzeige „:9872“: kein X-Server antwortet dort"}},
        DesktopCase{"WaylandWithoutACompositor",
                    {{"QT_QPA_PLATFORM", "wayland"},
                     {"WAYLAND_DISPLAY", "tonlotto-nirgends"},
                     {"XDG_RUNTIME_DIR", kOwnFolder}},
                    {},
                    false,
                    {"Plattform „wayland“, Anzeige „tonlotto-nirgends“: kein Wayland-Compositor "
                     "antwortet dort"}},
        // libwayland complains on its own that the runtime folder is missing.
        DesktopCase{
            "WaylandWithoutARuntimeFolder",
            {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}},
            {},
            false,
            {"Plattform „wayland“, Anzeige „wayland-0“: XDG_RUNTIME_DIR ist nicht gesetzt"}},
        DesktopCase{"WaylandWithoutItsPlugin",
                    {{"QT_QPA_PLATFORM", "wayland"},
                     {"WAYLAND_DISPLAY", "wayland-0"},
                     {"XDG_RUNTIME_DIR", kOwnFolder}},
                    {},
                    false,
                    {"Plattform „wayland“, Anzeige „wayland-0“: das Qt-Modul für Wayland ist nicht "
                     "installiert (Paket qt6-wayland)",
                     "Bitte installiere das fehlende Qt-Modul"},
                    {kSessionAdvice},
                    true},
        DesktopCase{"WaylandOrX11WithNeither",
                    {{"QT_QPA_PLATFORM", "wayland;xcb"},
                     {"WAYLAND_DISPLAY", "tonlotto-nirgends"},
                     {"XDG_RUNTIME_DIR", kOwnFolder},
                     {"DISPLAY", ":9874"}},
                    {},
                    false,
                    {"Plattform „wayland“, Anzeige „tonlotto-nirgends“: kein Wayland-Compositor",
                     "Plattform „xcb“, Anzeige „:9874“: kein X-Server antwortet dort"}},
        DesktopCase{"PlatformThatIsNotThere",
                    {{"QT_QPA_PLATFORM", "nichtda"}},
                    {},
                    false,
                    {"Plattform „nichtda“: Qt hat kein Modul für diese Plattform"},
                    {kSessionAdvice}},
        DesktopCase{"OffscreenWithAWrongDisplay",
                    {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":9873"}},
                    {},
                    true,
                    {}},
        DesktopCase{"MinimalWithoutADisplay", {{"QT_QPA_PLATFORM", "minimal"}}, {}, true, {}}),
    [](const ::testing::TestParamInfo<DesktopCase>& info) { return info.param.name; });

}  // namespace
