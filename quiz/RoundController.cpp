#include "RoundController.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "Counter.h"
#include "FileNameCaption.h"
#include "NumberText.h"
#include "app/Clock.h"
#include "app/EventPump.h"
#include "app/FrmMain.h"
#include "app/MessageBoxes.h"
#include "app/RandomSource.h"
#include "index/SongIndex.h"
#include "player/MediaPlayer.h"

namespace {

// The played candidate: 1 up to and including the first bound, 2 up to and including the
// second, 3 above it. The bounds are these decimals, not thirds.
constexpr double kFirstBound = 0.3333;
constexpr double kSecondBound = 0.6666;
// How long a pass of the snippet wait may sleep while a cheat button is held.
constexpr double kHeldPassSec = 0.01;

// Counts the runs of the handler on the stack, also when one leaves by an exception.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

}  // namespace

RoundController::RoundController(FrmMain& form, SongIndex& index, RandomSource& random,
                                 Clock& clock, EventPump& pump, MessageBoxes& boxes,
                                 std::function<void()> showFolderChooser)
    : m_form(form),
      m_index(index),
      m_random(random),
      m_clock(clock),
      m_pump(pump),
      m_boxes(boxes),
      m_showFolderChooser(std::move(showFolderChooser)),
      m_tags(form, boxes) {
    QObject::connect(m_form.cmdRechts(), &QPushButton::clicked, &m_connections,
                     [this] { cmdRechtsClick(); });
}

void RoundController::cmdRechtsClick() {
    if (m_snippetWaiting && !m_form.id3click()) {
        // The running wait ends at its next pass; its handler then starts this round.
        m_roundRequested = true;
        return;
    }
    const DepthGuard depth(m_depth);
    while (runOnce() == RunEnd::RoundRequested) {
    }
}

int RoundController::handlerDepth() const {
    return m_depth;
}

RoundController::RunEnd RoundController::runOnce() {
    m_form.setMousePointer(Pointer::ArrowHourglass);
    if (!m_form.id3click()) {
        m_form.cmdInfo()->setVisible(false);
        if (!setUpRound()) {
            return RunEnd::Done;
        }
    }
    if (!captionStep()) {
        return RunEnd::Done;  // the tag-failure handler has ended the run
    }
    if (m_form.id3click()) {
        m_form.setId3click(false);
        m_form.setMousePointer(Pointer::Default);
        return RunEnd::Done;
    }
    const RunEnd end = playSnippet();
    m_form.setMousePointer(Pointer::Default);
    return end;
}

bool RoundController::setUpRound() {
    // Carried through restarts: the first draw after one must differ from the last before it.
    PreviousNumber previous;
    for (int restarts = 0;; ++restarts) {
        try {
            startRound(previous);
            return true;
        } catch (const MissingIndexError&) {
            m_form.setMousePointer(Pointer::Default);
            m_showFolderChooser();
            m_form.setMousePointer(Pointer::Default);
            return false;
        } catch (const std::exception&) {
            m_form.mp1().setFileName(std::string());
            if (restarts == kMaxRestarts) {
                reportUnplayableIndex();
                return false;
            }
        }
    }
}

void RoundController::startRound(PreviousNumber& previous) {
    MediaPlayer& mp1 = m_form.mp1();
    std::optional<std::int64_t> count;
    do {
        mp1.halt();
        m_form.lblOben()->setText(QString());
        // An empty index has just been deleted: counting again finds it missing.
        count = m_index.ZaehleTitel();
    } while (!count);

    const auto draw = [this] { return m_random.next(); };
    for (int k = 1; k <= 3; ++k) {
        m_form.titel(k) = m_index.ZieheTitel(*count, previous, draw);
    }
    for (int k = 1; k <= 3; ++k) {
        m_form.cmd(k)->setVisible(true);
    }

    const double r = m_random.next();
    mp1.setFileName(m_form.titel(1));
    if (r > kFirstBound) {
        mp1.setFileName(m_form.titel(2));
    }
    if (r > kSecondBound) {
        mp1.setFileName(m_form.titel(3));
    }

    m_form.showQuizScreen();
    // Every round counts as wrong in advance; a right answer takes the one off again.
    addToCounter(*m_form.lblF(), +1);
}

bool RoundController::captionStep() {
    for (int k = 1; k <= 3; ++k) {
        if (const std::optional<QString> caption = fileNameCaption(m_form.titel(k))) {
            m_form.cmd(k)->setText(*caption);
        }
        if (m_form.chkID3()->isChecked() && !m_tags.tagStep(k)) {
            return false;
        }
    }
    return true;
}

RoundController::RunEnd RoundController::playSnippet() {
    MediaPlayer& mp1 = m_form.mp1();
    try {
        mp1.play();
    } catch (const std::exception& failure) {
        reportSnippetFailure(failure.what());
        return RunEnd::Done;
    }
    m_form.setMousePointer(Pointer::Default);
    // Read once: a change of the field during the wait counts from the next round on.
    const double sek = snippetSeconds();

    m_snippetWaiting = true;
    m_roundRequested = false;
    double t0 = m_clock.seconds();
    double elapsed = 0.0;
    bool held = false;
    do {
        // Asleep until an event comes or the time is up; while a button is held, passes come
        // often, since the time after the release counts from the last pass that found it held.
        m_pump.serveOnce(held ? kHeldPassSec : sek - elapsed);
        // A held cheat button keeps the snippet going until sek seconds after its release.
        held = mp1.rate() != 1.0 || m_form.down();
        if (held) {
            t0 = m_clock.seconds();
        }
        elapsed = m_clock.seconds() - t0;
    } while (!m_roundRequested && elapsed < sek);
    m_snippetWaiting = false;

    mp1.halt();
    return std::exchange(m_roundRequested, false) ? RunEnd::RoundRequested : RunEnd::Done;
}

double RoundController::snippetSeconds() const {
    // The field may be empty or hold no number (typing can leave it so): the spinner holds the
    // last length that was set.
    if (const std::optional<double> seconds = readNumber(m_form.txtSek()->text())) {
        return roundHalfEven(*seconds);
    }
    return m_form.VScroll1()->value();
}

void RoundController::reportUnplayableIndex() {
    m_form.setMousePointer(Pointer::Default);
    m_boxes.show(&m_form, MessageBoxes::kWarning, QStringLiteral("Keine spielbaren Titel"),
                 QStringLiteral("Keiner der aufgelisteten Titel konnte abgespielt werden.\r\n\r\n"
                                "Wenn du die Datei TONLOTTO.IDX im Programmverzeichnis löschst, "
                                "beginnt beim nächsten Klick eine neue Suche."));
}

void RoundController::reportSnippetFailure(const char* reason) {
    m_form.mp1().halt();
    m_form.setMousePointer(Pointer::Default);
    m_boxes.show(&m_form, MessageBoxes::kWarning, QStringLiteral("Fehler beim Abspielen"),
                 QStringLiteral("Der Titel konnte nicht abgespielt werden.\r\n\r\nGrund: ") +
                     QString::fromUtf8(reason));
}
