#include "RoundController.h"

#include <array>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "AnswerGate.h"
#include "Counter.h"
#include "FileNameCaption.h"
#include "NumberText.h"
#include "RoundState.h"

#include "app/Clock.h"
#include "app/EventPump.h"
#include "app/FrmMain.h"
#include "app/LiteralCaption.h"
#include "app/MessageBoxes.h"
#include "app/PathText.h"
#include "app/RandomSource.h"
#include "index/SongIndex.h"
#include "index/SystemErrorText.h"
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

// What a run writes onto the window before its round stands. A run that gives up puts it back,
// so that the player is left with the screen of before the click, not with a half-built round.
class ScreenBeforeRound {
public:
    ScreenBeforeRound(const FrmMain& form, const RoundState& state)
        : m_infoShown(!form.cmdInfo()->isHidden()), m_oben(form.lblOben()->text()) {
        for (int k = 1; k <= 3; ++k) {
            m_answerShown.at(k - 1) = !form.cmd(k)->isHidden();
            m_titel.at(k - 1) = state.titel(k);
        }
    }

    void restore(FrmMain& form, RoundState& state) const {
        form.cmdInfo()->setVisible(m_infoShown);
        form.lblOben()->setText(m_oben);
        for (int k = 1; k <= 3; ++k) {
            form.cmd(k)->setVisible(m_answerShown.at(k - 1));
            state.titel(k) = m_titel.at(k - 1);
        }
    }

private:
    bool m_infoShown;
    QString m_oben;
    std::array<bool, 3> m_answerShown{};
    std::array<std::string, 3> m_titel;
};

// The index as the player finds it on disk: its full path under the letter case it has there.
QString indexPathForPlayer(const SongIndex& index) {
    std::filesystem::path path(SongIndex::kFileName);
    try {
        path = index.locate();
    } catch (const std::exception&) {
        // Gone since it was read, or the current folder with it: its name still tells what to
        // look for.
    }
    return fullPathText(path);
}

}  // namespace

RoundController::RoundController(FrmMain& form, RoundState& state, SongIndex& index, Clock& clock,
                                 EventPump& pump, MessageBoxes& boxes, AnswerGate& answers,
                                 std::function<void()> showFolderChooser)
    : m_form(form),
      m_state(state),
      m_index(index),
      m_clock(clock),
      m_pump(pump),
      m_boxes(boxes),
      m_answers(answers),
      m_showFolderChooser(std::move(showFolderChooser)),
      m_tags(form, state, boxes) {
    QObject::connect(m_form.cmdRechts(), &QPushButton::clicked, &m_connections,
                     [this] { cmdRechtsClick(); });
    // The first read of a huge index takes as long as the disk needs: the window paints and can
    // be closed meanwhile, but the set-up serves no other input.
    m_index.setWhileReading([this] { m_setUpEvents.serveOnce(); });
}

RoundController::~RoundController() {
    m_index.setWhileReading({});
}

void RoundController::cmdRechtsClick() {
    if (m_snippetWaiting && !m_state.id3click()) {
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
    if (!m_state.id3click()) {
        if (!setUpRound()) {
            return RunEnd::Done;
        }
    }
    if (!captionStep()) {
        return RunEnd::Done;  // the tag-failure handler has ended the run
    }
    if (m_state.id3click()) {
        m_state.setId3click(false);
        m_form.setMousePointer(Pointer::Default);
        return RunEnd::Done;
    }
    const RunEnd end = playSnippet();
    m_form.setMousePointer(Pointer::Default);
    return end;
}

bool RoundController::setUpRound() {
    const ScreenBeforeRound before(m_form, m_state);
    m_form.cmdInfo()->setVisible(false);
    const auto giveUp = [this, &before] {
        m_state.mp1().setFileName(std::string());
        before.restore(m_form, m_state);
        // The loaded clip is gone, so no answer on the buttons of before can be checked.
        m_answers.close();
    };
    // Carried through restarts: the first draw after one must differ from the last before it.
    PreviousNumber previous;
    std::optional<double> firstFailureSec;
    for (int restarts = 0;; ++restarts) {
        try {
            startRound(previous);
            m_answers.open();
            return true;
        } catch (const MissingIndexError&) {
            m_form.setMousePointer(Pointer::Default);
            m_showFolderChooser();
            m_form.setMousePointer(Pointer::Default);
            return false;
        } catch (const UnreadableIndexError& failure) {
            giveUp();
            reportUnreadableIndex(failure);
            return false;
        } catch (const std::exception&) {
            m_state.mp1().setFileName(std::string());
            const double nowSec = m_clock.seconds();
            if (!firstFailureSec) {
                firstFailureSec = nowSec;
            }
            if (restarts >= kMaxRestarts && nowSec - *firstFailureSec >= kMinRestartSeconds) {
                giveUp();
                reportUnplayableIndex();
                return false;
            }
        }
    }
}

void RoundController::startRound(PreviousNumber& previous) {
    MediaPlayer& mp1 = m_state.mp1();
    std::optional<std::int64_t> count;
    do {
        mp1.halt();
        m_form.lblOben()->setText(QString());
        // An empty index has just been deleted: counting again finds it missing.
        count = m_index.ZaehleTitel();
    } while (!count);

    const auto draw = [this] { return m_state.random().next(); };
    for (int k = 1; k <= 3; ++k) {
        m_state.titel(k) = m_index.ZieheTitel(*count, previous, draw);
    }
    for (int k = 1; k <= 3; ++k) {
        m_form.cmd(k)->setVisible(true);
    }

    const double r = m_state.random().next();
    mp1.setFileName(m_state.titel(1));
    if (r > kFirstBound) {
        mp1.setFileName(m_state.titel(2));
    }
    if (r > kSecondBound) {
        mp1.setFileName(m_state.titel(3));
    }
    // An empty line loads nothing, and a round without a song would stay silent.
    if (mp1.fileName().empty()) {
        throw std::runtime_error("Die gezogene Zeile des Verzeichnisses nennt keine Datei.");
    }

    m_form.showQuizScreen();
    // Every round counts as wrong in advance; a right answer takes the one off again.
    addToCounter(*m_form.lblF(), +1);
}

bool RoundController::captionStep() {
    for (int k = 1; k <= 3; ++k) {
        if (const std::optional<QString> caption = fileNameCaption(m_state.titel(k))) {
            m_form.cmd(k)->setText(literalCaption(*caption));
        }
        if (m_form.chkID3()->isChecked() && !m_tags.tagStep(k)) {
            return false;
        }
    }
    return true;
}

RoundController::RunEnd RoundController::playSnippet() {
    MediaPlayer& mp1 = m_state.mp1();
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
    // What the player did while the round was set up is served now, as the wait would, but it
    // was aimed at the screen before: no answer is taken from it.
    m_answers.serveQueuedInput();
    double t0 = m_clock.seconds();
    double elapsed = 0.0;
    bool held = false;
    do {
        // Asleep until an event comes or the time is up; while a button is held, passes come
        // often, since the time after the release counts from the last pass that found it held.
        m_pump.serveOnce(held ? kHeldPassSec : sek - elapsed);
        // A held cheat button keeps the snippet going until sek seconds after its release.
        held = mp1.rate() != 1.0 || m_state.down();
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
                                "Wenn du die Datei\r\n%1\r\nlöschst, beginnt beim nächsten Klick "
                                "eine neue Suche.")
                     .arg(indexPathForPlayer(m_index)));
}

void RoundController::reportUnreadableIndex(const UnreadableIndexError& failure) {
    m_form.setMousePointer(Pointer::Default);
    m_boxes.show(&m_form, MessageBoxes::kWarning, QStringLiteral("Liste nicht lesbar"),
                 QStringLiteral("Die Liste der Songs kann nicht gelesen werden:\r\n%1\r\n\r\n"
                                "Grund: %2\r\n\r\nWenn du sie entfernst, beginnt beim nächsten "
                                "Klick eine neue Suche.")
                     .arg(fullPathText(failure.file()),
                          QString::fromStdString(systemErrorText(failure.code()))));
}

void RoundController::reportSnippetFailure(const char* reason) {
    m_state.mp1().halt();
    m_form.setMousePointer(Pointer::Default);
    m_boxes.show(&m_form, MessageBoxes::kWarning, QStringLiteral("Fehler beim Abspielen"),
                 QStringLiteral("Der Titel konnte nicht abgespielt werden.\r\n\r\nGrund: ") +
                     QString::fromUtf8(reason));
}
