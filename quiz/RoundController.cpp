#include "RoundController.h"

#include <array>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "AnswerGate.h"
#include "FileNameCaption.h"
#include "QuizView.h"
#include "RoundState.h"
#include "SecondsField.h"

#include "core/Clock.h"
#include "core/OffThread.h"
#include "core/PathText.h"
#include "core/RandomSource.h"
#include "core/TimedWait.h"
#include "index/SongIndex.h"
#include "index/SystemErrorText.h"
#include "player/MediaPlayer.h"

namespace {

// The played candidate: 1 up to and including the first bound, 2 up to and including the
// second, 3 above it. The bounds are these decimals, not thirds.
constexpr double kFirstBound = 0.3333;
constexpr double kSecondBound = 0.6666;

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

// What a run writes before its round stands. A run that gives up puts it back, so that the
// player is left with the screen of before the click, not with a half-built round.
class RoundBefore {
public:
    RoundBefore(const QuizView& view, const RoundState& state) : m_screen(view.roundScreen()) {
        for (int k = 1; k <= 3; ++k) {
            m_titel.at(k - 1) = state.titel(k);
        }
    }

    void restore(QuizView& view, RoundState& state) const {
        view.restoreRoundScreen(m_screen);
        for (int k = 1; k <= 3; ++k) {
            state.titel(k) = m_titel.at(k - 1);
        }
    }

private:
    RoundScreen m_screen;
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

RoundController::RoundController(QuizView& view, RoundState& state, SongIndex& index, Clock& clock,
                                 EventPump& pump, AnswerGate& answers,
                                 std::function<void()> showFolderChooser)
    : m_view(view),
      m_state(state),
      m_index(index),
      m_clock(clock),
      m_pump(pump),
      m_answers(answers),
      m_showFolderChooser(std::move(showFolderChooser)),
      m_tags(view, state) {
    // The first read of a huge index takes as long as the disk needs: the window paints and can
    // be closed meanwhile, but the set-up serves no other input.
    m_index.setWhileReading([this] { m_view.serveWhileSettingUp(); });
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
    m_view.setMousePointer(Pointer::ArrowHourglass);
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
        m_view.setMousePointer(Pointer::Default);
        return RunEnd::Done;
    }
    const RunEnd end = playSnippet();
    m_view.setMousePointer(Pointer::Default);
    return end;
}

bool RoundController::setUpRound() {
    const RoundBefore before(m_view, m_state);
    m_view.hideInfoButton();
    const auto giveUp = [this, &before] {
        m_state.mp1().setFileName(std::string());
        before.restore(m_view, m_state);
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
            m_view.setMousePointer(Pointer::Default);
            m_showFolderChooser();
            m_view.setMousePointer(Pointer::Default);
            return false;
        } catch (const UnreadableIndexError& failure) {
            giveUp();
            reportUnreadableIndex(failure);
            return false;
        } catch (const UndeletableIndexError& failure) {
            giveUp();
            reportUndeletableIndex(failure);
            return false;
        } catch (const IndexBeingWrittenError& failure) {
            giveUp();
            showGiveUpBox(QStringLiteral("Liste wird noch angelegt"),
                          QStringLiteral("Die Liste der Songs wird gerade angelegt und enthält "
                                         "noch keine Titel:\r\n%1\r\n\r\nBitte warte einen "
                                         "Moment und klicke dann erneut auf 'Weiter'.")
                              .arg(fullPathText(failure.file())));
            return false;
        } catch (const MissingDecoders& failure) {
            // The game is incomplete, not the song: no restart mends that, the player is told.
            giveUp();
            reportMissingDecoders(failure);
            return false;
        } catch (const std::bad_alloc&) {
            // Out of memory is no failure of the step: the game ends (Game).
            throw;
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
        m_view.clearUpperText();
        // An empty index has just been deleted: counting again finds it missing.
        count = m_index.ZaehleTitel();
    } while (!count);

    const auto draw = [this] { return m_state.random().next(); };
    for (int k = 1; k <= 3; ++k) {
        m_state.titel(k) = m_index.ZieheTitel(*count, previous, draw);
    }
    m_view.showAnswerButtons();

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
    // Only the clip that plays is opened, once the choice is made: a file that does not play
    // fails here and the round starts over, an unplayed candidate is never touched. A file on a
    // slow or hung disk holds up the round, not the window.
    runServing([&mp1] { mp1.open(); }, [this] { m_view.serveWhileSettingUp(); });

    m_view.showQuizScreen();
    m_view.setScore(withRoundStarted(m_view.score()));
}

bool RoundController::captionStep() {
    for (int k = 1; k <= 3; ++k) {
        if (const std::optional<QString> caption = fileNameCaption(m_state.titel(k))) {
            m_view.showCandidate(k, *caption);
        }
        if (m_view.tagOptionOn() && !m_tags.tagStep(k)) {
            return false;
        }
    }
    return true;
}

RoundController::RunEnd RoundController::playSnippet() {
    MediaPlayer& mp1 = m_state.mp1();
    try {
        mp1.play();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& failure) {
        reportSnippetFailure(failure.what());
        return RunEnd::Done;
    }
    m_view.setMousePointer(Pointer::Default);
    // Read once: a change of the field during the wait counts from the next round on.
    const double sek = snippetSeconds(m_view);

    m_snippetWaiting = true;
    m_roundRequested = false;
    // What the player did while the round was set up is served now, as the wait would, but it
    // was aimed at the screen before: no answer is taken from it.
    m_answers.serveQueuedInput();
    // A held cheat button keeps the snippet going until sek seconds after its release: the wait
    // sleeps until the release (or any other event) and counts from the pass that served it.
    timedWait(m_clock, m_pump, sek, WaitEnd::AtLength, [this, &mp1] {
        return WaitPass{.held = mp1.rate() != 1.0 || m_state.down(), .stop = m_roundRequested};
    });
    m_snippetWaiting = false;

    mp1.halt();
    return std::exchange(m_roundRequested, false) ? RunEnd::RoundRequested : RunEnd::Done;
}

void RoundController::reportUnplayableIndex() {
    showGiveUpBox(QStringLiteral("Keine spielbaren Titel"),
                  QStringLiteral("Keiner der aufgelisteten Titel konnte abgespielt werden.\r\n\r\n"
                                 "Wenn du die Datei\r\n%1\r\nlöschst, beginnt beim nächsten Klick "
                                 "eine neue Suche.")
                      .arg(indexPathForPlayer(m_index)));
}

void RoundController::reportMissingDecoders(const MissingDecoders& failure) {
    showGiveUpBox(QStringLiteral("Decoder fehlen"),
                  QString::fromStdString(failure.what()) +
                      QStringLiteral("\r\n\r\nMP3-Dateien spielen auch ohne sie. Für die "
                                     "anderen Formate installiere das Spiel bitte neu."));
}

void RoundController::reportUnreadableIndex(const UnreadableIndexError& failure) {
    showGiveUpBox(QStringLiteral("Liste nicht lesbar"),
                  QStringLiteral("Die Liste der Songs kann nicht gelesen werden:\r\n%1\r\n\r\n"
                                 "Grund: %2\r\n\r\nWenn du sie entfernst, beginnt beim nächsten "
                                 "Klick eine neue Suche.")
                      .arg(fullPathText(failure.file()),
                           QString::fromStdString(systemErrorText(failure.code()))));
}

void RoundController::reportUndeletableIndex(const UndeletableIndexError& failure) {
    showGiveUpBox(QStringLiteral("Liste nicht löschbar"),
                  QStringLiteral("Die Liste der Songs ist leer, das Spiel darf sie aber nicht "
                                 "löschen:\r\n%1\r\n\r\nGrund: %2\r\n\r\nBitte lösche sie "
                                 "selbst oder starte das Spiel in einem Ordner, in dem es "
                                 "schreiben darf; dann beginnt beim nächsten Klick eine neue "
                                 "Suche.")
                      .arg(fullPathText(failure.file()),
                           QString::fromStdString(systemErrorText(failure.code()))));
}

void RoundController::showGiveUpBox(const QString& title, const QString& text) {
    m_view.setMousePointer(Pointer::Default);
    // What the player pressed while the run tried (Escape, the close box) is served before the
    // box takes the input; the box would swallow it.
    m_view.serveWhileSettingUp();
    m_view.showBox(BoxStyle::Warning, title, text);
}

void RoundController::reportSnippetFailure(const char* reason) {
    m_state.mp1().halt();
    m_view.setMousePointer(Pointer::Default);
    m_view.showBox(BoxStyle::Warning, QStringLiteral("Fehler beim Abspielen"),
                   QStringLiteral("Der Titel konnte nicht abgespielt werden.\r\n\r\nGrund: ") +
                       QString::fromUtf8(reason));
}
