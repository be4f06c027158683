// The ways out of the game: each ends the process at once with status 0, also from inside a
// wait or an open message box. The real program is started and ended by signal as well.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/ExitSignals.h"
#include "app/FrmMain.h"
#include "core/EventPump.h"
#include "tests/support/Controls.h"
#include "tests/support/TestWindow.h"
#include "widgets/MessageBoxes.h"

namespace {

// Builds the real window with its real exit, shows it, runs `act`, and then keeps serving
// events the way a wait does; only the exit can end this.
[[noreturn]] void runUntilExit(const std::function<void(FrmMain&)>& act) {
    TestWindow<QtMessageBoxes> window;
    if (!window.showActive()) {
        std::_Exit(3);
    }
    act(window.form);
    EventPump pump;
    for (int pass = 0; pass < 500; ++pass) {
        pump.serveOnce(0.01);
    }
    std::_Exit(2);  // the exit never came
}

struct ExitCase {
    const char* name;
    std::function<void(FrmMain&)> act;
};

class ExitPathTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitPathTest, EndsAtOnceWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runUntilExit(GetParam().act), ::testing::ExitedWithCode(0), "");
}

// Each way, from the window directly and from inside a running wait (the act is queued, so it
// runs in a pass of the pump), or with the info box open over the window.
INSTANTIATE_TEST_SUITE_P(
    Ways, ExitPathTest,
    ::testing::Values(
        ExitCase{"cmdLinksClick",
                 [](FrmMain& form) {
                     QTest::mouseClick(control<QPushButton>(form, "cmdLinks"), Qt::LeftButton);
                 }},
        ExitCase{"escape", [](FrmMain& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        ExitCase{"closeBox", [](FrmMain& form) { form.close(); }},
        ExitCase{"ctrlQ",
                 [](FrmMain& form) { QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier); }},
        ExitCase{"ctrlQInTheSecondsField",
                 [](FrmMain& form) {
                     form.showQuizScreen();
                     control<QLineEdit>(form, "txtSek")->setFocus();
                     QTest::keyClick(control<QLineEdit>(form, "txtSek"), Qt::Key_Q,
                                     Qt::ControlModifier);
                 }},
        ExitCase{"escapeOnQuizScreen",
                 [](FrmMain& form) {
                     form.showQuizScreen();
                     control<QLineEdit>(form, "txtSek")->setFocus();
                     QTest::keyClick(control<QLineEdit>(form, "txtSek"), Qt::Key_Escape);
                 }},
        ExitCase{"cmdLinksDuringWait",
                 [](FrmMain& form) {
                     QTimer::singleShot(
                         50, &form, [&form] { control<QPushButton>(form, "cmdLinks")->click(); });
                 }},
        ExitCase{"closeDuringWait",
                 [](FrmMain& form) { QTimer::singleShot(50, &form, [&form] { form.close(); }); }},
        ExitCase{"ctrlQDuringWait",
                 [](FrmMain& form) {
                     QTimer::singleShot(50, &form, [&form] {
                         QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
                     });
                 }},
        ExitCase{"escapeDuringWait",
                 [](FrmMain& form) {
                     QTimer::singleShot(50, &form,
                                        [&form] { QTest::keyClick(&form, Qt::Key_Escape); });
                 }},
        ExitCase{"cmdLinksWhileInfoBoxIsOpen",
                 [](FrmMain& form) {
                     QTimer::singleShot(100, &form, [&form] {
                         if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                             std::_Exit(4);  // the box should be up
                         }
                         control<QPushButton>(form, "cmdLinks")->click();
                     });
                     form.showInfoBox();
                     std::_Exit(5);  // the box returned without the exit
                 }},
        ExitCase{"closeWhileInfoBoxIsOpen",
                 [](FrmMain& form) {
                     QTimer::singleShot(100, &form, [&form] { form.close(); });
                     form.showInfoBox();
                     std::_Exit(5);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

class ExitSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(ExitSignalTest, EndsWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            installExitOnSignals();
            std::raise(signal);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, ExitSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// The real program, started offscreen in a folder that holds an index: each signal ends it with
// status 0 and the index stays as it was.
class ProgramExitTest : public ::testing::TestWithParam<int> {};

TEST_P(ProgramExitTest, SignalEndsTheGameAndLeavesTheIndex) {
    const QString program = QStringLiteral(TONLOTTO_BIN_DIR "/tonlotto");
    ASSERT_TRUE(std::filesystem::exists(program.toStdString()))
        << "build the tonlotto target first";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path index =
        folder.filePath(QStringLiteral("TonLotto.idx")).toStdString();
    const std::string contents = "/music/a.mp3\r\n/music/b.mp3\r\n";
    std::ofstream(index, std::ios::binary) << contents;
    const auto writtenAt = std::filesystem::last_write_time(index);

    QProcess game;
    game.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    game.setProcessEnvironment(environment);
    game.start(program, {});
    ASSERT_TRUE(game.waitForStarted(5000));
    // Give it time to build and show its window, then end it the way a session does.
    QTest::qWait(700);
    ASSERT_EQ(game.state(), QProcess::Running) << game.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(game.processId()), GetParam()), 0);
    ASSERT_TRUE(game.waitForFinished(5000));
    EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(game.exitCode(), 0);

    std::ifstream in(index, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(after, contents);
    EXPECT_EQ(std::filesystem::last_write_time(index), writtenAt);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramExitTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace
