#include "app/DesktopStart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include "app/Version.h"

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
    QByteArray platformAsked;         // -platform or QT_QPA_PLATFORM; empty: Qt's own choice
    QByteArray displayAsked;          // -display
    int errorOutput = STDERR_FILENO;  // the real error output while the start's is held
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

// Why a platform did not start, as Qt's messages tell it.
enum class Failure { NotInstalled, NotStarted };

// The platforms Qt names in its messages about plugins it could not find or load, in the order
// it tried them.
std::vector<std::pair<QByteArray, Failure>> platformsTried(const std::vector<HeldMessage>& held) {
    std::vector<std::pair<QByteArray, Failure>> tried;
    for (const HeldMessage& message : held) {
        if (message.category != "qt.qpa.plugin") {
            continue;
        }
        const qsizetype open = message.text.indexOf(u'"');
        const qsizetype close = open < 0 ? -1 : message.text.indexOf(u'"', open + 1);
        if (close > open + 1) {
            const QByteArray name = message.text.mid(open + 1, close - open - 1).toUtf8();
            const Failure failure =
                message.text.contains(QStringLiteral("even though it was found"))
                    ? Failure::NotStarted
                    : Failure::NotInstalled;
            const bool known = std::any_of(tried.begin(), tried.end(), [&name](const auto& seen) {
                return seen.first == name;
            });
            if (!known) {
                tried.emplace_back(name, failure);
            }
        }
    }
    return tried;
}

bool isWayland(const QByteArray& name) {
    return name == "wayland" || name == "wayland-egl";
}

// The display a platform connects to, as it follows the platform's name in the message.
QString displayOf(const QByteArray& name, const QByteArray& displayAsked) {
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

// Why the platform could not start, from what Qt said and what the environment holds; empty
// where nothing more is known than that it did not start.
QString reasonOf(const QByteArray& name, Failure failure, const QByteArray& displayAsked) {
    if (failure == Failure::NotInstalled) {
        return isWayland(name) ? QStringLiteral(
                                     "das Qt-Modul für Wayland ist nicht installiert (Paket "
                                     "qt6-wayland)")
                               : QStringLiteral("Qt hat kein Modul für diese Plattform");
    }
    if (name == "xcb") {
        return displayAsked.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY")
                   ? QString()
                   : QStringLiteral("kein X-Server antwortet dort");
    }
    if (name.startsWith("wayland")) {
        // The compositor's socket lies in the session's runtime folder.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            return QStringLiteral(
                "XDG_RUNTIME_DIR ist nicht gesetzt, dort liegt der Zugang zum "
                "Wayland-Compositor");
        }
        if (!QFileInfo(QString::fromLocal8Bit(runtime)).isDir()) {
            return QStringLiteral("XDG_RUNTIME_DIR „%1“ ist kein Ordner")
                .arg(QString::fromLocal8Bit(runtime));
        }
        return QStringLiteral("kein Wayland-Compositor antwortet dort");
    }
    return QStringLiteral("die Plattform ließ sich nicht starten");
}

[[noreturn]] void reportNoDesktop(StartState& state) {
    const std::vector<std::pair<QByteArray, Failure>> named = platformsTried(state.held);
    std::vector<std::pair<QByteArray, Failure>> attempts;
    if (state.platformAsked.isEmpty()) {
        attempts = named;
    } else {
        for (const QByteArray& platform : state.platformAsked.split(';')) {
            // The name may carry the platform's options after a colon.
            const QByteArray name = platform.split(':').front();
            if (name.isEmpty()) {
                continue;
            }
            const auto said = std::find_if(named.begin(), named.end(), [&name](const auto& seen) {
                return seen.first == name;
            });
            attempts.emplace_back(platform,
                                  said != named.end() ? said->second : Failure::NotStarted);
        }
    }
    QString tried;
    bool notInstalled = false;
    for (const auto& [platform, failure] : attempts) {
        const QByteArray name = platform.split(':').front();
        const QString reason = reasonOf(name, failure, state.displayAsked);
        tried += QStringLiteral("\n  Plattform „%1“").arg(QString::fromLocal8Bit(platform)) +
                 displayOf(name, state.displayAsked) +
                 (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
        notInstalled = notInstalled || failure == Failure::NotInstalled;
    }
    if (tried.isEmpty()) {
        tried = QStringLiteral("\n  die Standardplattform von Qt");
    }
    const QString advice =
        notInstalled ? QStringLiteral(
                           "\nBitte installiere das fehlende Qt-Modul oder starte das Spiel "
                           "ohne QT_QPA_PLATFORM bzw. -platform.\n")
                     : QStringLiteral(
                           "\nBitte starte das Spiel in deiner Desktop-Sitzung (dort sind "
                           "DISPLAY bzw. WAYLAND_DISPLAY gesetzt).\n");
    const QString text =
        QStringLiteral(
            "TonLotto braucht eine grafische Oberfläche, konnte aber keine öffnen. "
            "Versucht:") +
        tried + advice;
    const QByteArray bytes = text.toLocal8Bit();
    // What libraries wrote on their own while the platform started stays held: only this shows.
    [[maybe_unused]] const ssize_t written =
        ::write(state.errorOutput, bytes.constData(), static_cast<std::size_t>(bytes.size()));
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

// Holds what the libraries under Qt write straight to the error output while the platform starts
// (libwayland's "error: XDG_RUNTIME_DIR is invalid …" before any of Qt's own messages), so that a
// start that fails shows the German text alone. Passed on once the application stands.
class HeldErrorOutput {
public:
    explicit HeldErrorOutput(StartState& state) : m_state(state) {
        std::fflush(stderr);
        m_file = ::memfd_create("tonlotto-start", MFD_CLOEXEC);
        m_saved = m_file < 0 ? -1 : ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_saved >= 0 && ::dup2(m_file, STDERR_FILENO) >= 0) {
            m_state.errorOutput = m_saved;
        }
    }
    HeldErrorOutput(const HeldErrorOutput&) = delete;
    HeldErrorOutput& operator=(const HeldErrorOutput&) = delete;

    ~HeldErrorOutput() {
        std::fflush(stderr);
        if (m_state.errorOutput == m_saved && m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            m_state.errorOutput = STDERR_FILENO;
            passOn();
        }
        for (const int descriptor : {m_saved, m_file}) {
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
    }

private:
    void passOn() const {
        char buffer[4096];
        off_t offset = 0;
        for (ssize_t got = 0; (got = ::pread(m_file, buffer, sizeof buffer, offset)) > 0;
             offset += got) {
            [[maybe_unused]] const ssize_t written =
                ::write(STDERR_FILENO, buffer, static_cast<std::size_t>(got));
        }
    }

    StartState& m_state;
    int m_file = -1;
    int m_saved = -1;
};

}  // namespace

std::unique_ptr<QApplication> createApplication(int& argc, char** argv) {
    StartState& state = startState();
    state.platformAsked = optionValue(argc, argv, "platform");
    if (state.platformAsked.isEmpty()) {
        state.platformAsked = qgetenv("QT_QPA_PLATFORM");
    }
    state.displayAsked = optionValue(argc, argv, "display");

    // The desktop ties the windows to the game's menu entry by these: the window class
    // (StartupWMClass) under X11 and the app id under Wayland, so the dock shows the game's icon
    // and name. The name is the display name too; it is not set as such, since Qt would then
    // append it to every window title.
    QCoreApplication::setApplicationName(QStringLiteral("TonLotto"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TONLOTTO_APP_ID));

    // Qt hands each window's picture to the X server through shared memory, which takes a file
    // handle whenever a window is made or grows; with none left (a low limit, songs held open) a
    // message box would show its title bar over nothing. Plain requests need no handle.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    std::unique_ptr<QApplication> app;
    {
        const HeldErrorOutput heldOutput(state);
        const QtMessageHandler previous = qInstallMessageHandler(holdOrReport);
        app = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(previous);
    }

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
