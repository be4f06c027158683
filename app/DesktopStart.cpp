#include "app/DesktopStart.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// What the start knows while Qt builds the application; only the message handler reads it, and
// only until createApplication has passed the messages on.
struct StartState {
    std::mutex mutex;
    std::vector<HeldMessage> held;
    QByteArray platformAsked;  // -platform or QT_QPA_PLATFORM; empty: Qt's own choice
    QByteArray displayAsked;   // -display
};

StartState& startState() {
    static StartState state;
    return state;
}

// The value of Qt's option (given with one dash or two), empty when it is not there.
QByteArray optionValue(int argc, char** argv, std::string_view name) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.substr(0, 2) == "--") {
            argument.remove_prefix(1);
        }
        if (argument.size() == name.size() + 1 && argument.front() == '-' &&
            argument.substr(1) == name) {
            return QByteArray(argv[i + 1]);
        }
    }
    return {};
}

// The platforms Qt names in its messages about plugins it could not find or load.
QByteArray platformsTried(const std::vector<HeldMessage>& held) {
    QByteArray tried;
    for (const HeldMessage& message : held) {
        if (message.category != "qt.qpa.plugin") {
            continue;
        }
        const qsizetype open = message.text.indexOf(u'"');
        const qsizetype close = open < 0 ? -1 : message.text.indexOf(u'"', open + 1);
        if (close > open + 1) {
            const QByteArray name = message.text.mid(open + 1, close - open - 1).toUtf8();
            if (!tried.split(';').contains(name)) {
                tried += (tried.isEmpty() ? "" : ";") + name;
            }
        }
    }
    return tried;
}

// The display a platform connects to, as it follows the platform's name in the message.
QString displayOf(const QByteArray& platform, const QByteArray& displayAsked) {
    const QByteArray name = platform.split(':').front();
    if (name == "xcb") {
        const QByteArray display = displayAsked.isEmpty() ? qgetenv("DISPLAY") : displayAsked;
        return display.isEmpty()
                   ? QStringLiteral(", keine Anzeige (DISPLAY ist nicht gesetzt)")
                   : QStringLiteral(", Anzeige „%1“").arg(QString::fromLocal8Bit(display));
    }
    if (name.startsWith("wayland")) {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY");
        return QStringLiteral(", Anzeige „%1“")
            .arg(display.isEmpty() ? QStringLiteral("wayland-0") : QString::fromLocal8Bit(display));
    }
    return {};
}

[[noreturn]] void reportNoDesktop(StartState& state) {
    QByteArray platforms = state.platformAsked;
    if (platforms.isEmpty()) {
        platforms = platformsTried(state.held);
    }
    QString tried;
    for (const QByteArray& platform : platforms.split(';')) {
        if (platform.isEmpty()) {
            continue;
        }
        tried += QStringLiteral("\n  Plattform „%1“").arg(QString::fromLocal8Bit(platform)) +
                 displayOf(platform, state.displayAsked);
    }
    if (tried.isEmpty()) {
        tried = QStringLiteral("\n  die Standardplattform von Qt");
    }
    const QString text =
        QStringLiteral(
            "TonLotto braucht eine grafische Oberfläche, konnte aber keine öffnen. "
            "Versucht:") +
        tried +
        QStringLiteral(
            "\nBitte starte das Spiel in deiner Desktop-Sitzung (dort sind DISPLAY "
            "bzw. WAYLAND_DISPLAY gesetzt).\n");
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

void holdOrReport(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    StartState& state = startState();
    const std::lock_guard lock(state.mutex);
    // Qt's only fatal message while it builds the application: no platform plugin could start.
    if (type == QtFatalMsg) {
        reportNoDesktop(state);
    }
    state.held.push_back({type, QByteArray(context.category), text});
}

}  // namespace

std::unique_ptr<QApplication> createApplication(int& argc, char** argv) {
    StartState& state = startState();
    state.platformAsked = optionValue(argc, argv, "platform");
    if (state.platformAsked.isEmpty()) {
        state.platformAsked = qgetenv("QT_QPA_PLATFORM");
    }
    state.displayAsked = optionValue(argc, argv, "display");

    // Qt hands each window's picture to the X server through shared memory, which takes a file
    // handle whenever a window is made or grows; with none left (a low limit, songs held open) a
    // message box would show its title bar over nothing. Plain requests need no handle.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    const QtMessageHandler previous = qInstallMessageHandler(holdOrReport);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);

    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(state.mutex);
        held = std::exchange(state.held, {});
    }
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return app;
}
