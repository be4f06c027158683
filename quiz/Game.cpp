/*
 * Builds the quiz's parts around one round state and one answer gate, then stands between the
 * window's events and those parts. The view calls in through its input pointer, and each call goes
 * on to the part in charge. Click and mouse handlers run through guarded(), which turns exhausted
 * memory into a message and the program's end; the seconds handlers are passed straight on.
 */
#include "Game.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <new>

#include "AnswerCheck.h"
#include "AnswerGate.h"
#include "CheatControls.h"
#include "QuizView.h"
#include "RoundController.h"
#include "RoundState.h"
#include "SecondsField.h"
#include "SoundOutputReason.h"

#include "core/RandomSource.h"
#include "player/MediaPlayer.h"

namespace {

std::uint64_t systemClockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace

// Members are built in the order the header declares them, and later parts hold references to
// earlier ones: declaring m_state below m_rounds would dereference a pointer not yet set.
Game::Game(const GameDependencies& dependencies)
    : m_view(dependencies.view),
      m_state(
          std::make_unique<RoundState>(dependencies.mp1, dependencies.id3, dependencies.random)),
      m_answerGate(std::make_unique<AnswerGate>(dependencies.pump)),
      m_rounds(std::make_unique<RoundController>(dependencies.view, *m_state, dependencies.index,
                                                 dependencies.clock, dependencies.pump,
                                                 *m_answerGate, dependencies.showFolderChooser)),
      m_answers(
          std::make_unique<AnswerCheck>(dependencies.view, *m_state, *m_rounds, *m_answerGate)),
      m_cheats(std::make_unique<CheatControls>(dependencies.view, *m_state)),
      m_seconds(std::make_unique<SecondsField>(dependencies.view)) {
    dependencies.random.seed(systemClockSeed());
    // Only mp1 plays. Its first snippet opens the output (got ready at start-up); when that
    // fails, the game goes on without sound, told once per outage, and each new snippet tries
    // the output again.
    dependencies.mp1.setOutputFailureHandler([&view = m_view](const QString& reason) {
        view.showBox(BoxStyle::Warning, QStringLiteral("Keine Tonausgabe"),
                     QStringLiteral("Es konnte keine Tonausgabe geöffnet werden, das Spiel läuft "
                                    "ohne Ton weiter.\r\n\r\nGrund: %1")
                         .arg(soundOutputReason(reason)));
    });
    // Comes last, so no event reaches a part that is not built yet.
    m_view.setQuizInput(this);
}

Game::~Game() {
    // Unhooked before the members go, while the handlers' targets still exist.
    m_view.setQuizInput(nullptr);
    // The handler names the view, which may go before the player does.
    m_state->mp1().setOutputFailureHandler(nullptr);
}

template <typename Handler>
void Game::guarded(Handler handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // The handler's stack has unwound by now, so what its locals held is free again for the
        // box. Other exceptions pass through.
        outOfMemory();
    }
}

void Game::outOfMemory() {
    try {
        m_view.showBox(BoxStyle::Stop, QStringLiteral("Zu wenig Arbeitsspeicher"),
                       QString::fromUtf8(kOutOfMemoryText));
    } catch (const std::bad_alloc&) {
        // Not even the box fits: the text goes where a terminal shows it.
        std::fprintf(stderr, "TonLotto: %s\n", kOutOfMemoryText);
    }
    m_view.endProgram();
}

RoundController& Game::rounds() const {
    return *m_rounds;
}

RoundState& Game::state() const {
    return *m_state;
}

void Game::cmdRechtsClick() {
    guarded([this] { m_rounds->cmdRechtsClick(); });
}

void Game::cmdRechtsMouseDown() {
    guarded([this] { m_state->mp1().warmUpOutput(); });
}

void Game::cmdClick(int index) {
    // While a snippet waits, the answer only requests the next round and returns; otherwise that
    // round, snippet included, runs inside this call.
    guarded([this, index] { m_answers->cmdClick(index); });
}

void Game::cmdTippClick() {
    guarded([this] { m_answers->cmdTippClick(); });
}

void Game::chkID3Click() {
    guarded([this] {
        // Must be set before the call: with the flag up, the round controller skips set-up and
        // playback, rebuilds the captions even during a running snippet, and then clears the flag.
        m_state->setId3click(true);
        m_rounds->cmdRechtsClick();
    });
}

void Game::cmdRepeatMouseDown() {
    guarded([this] { m_cheats->cmdRepeatMouseDown(); });
}

void Game::cmdRepeatMouseUp() {
    guarded([this] { m_cheats->cmdRepeatMouseUp(); });
}

void Game::cmdSpeedMouseDown() {
    guarded([this] { m_cheats->cmdSpeedMouseDown(); });
}

void Game::cmdSpeedMouseUp() {
    guarded([this] { m_cheats->cmdSpeedMouseUp(); });
}

void Game::VScroll1Change(int value) {
    m_seconds->VScroll1Change(value);
}

void Game::txtSekChange(const QString& text) {
    m_seconds->txtSekChange(text);
}

void Game::txtSekKeyPress(const QString& typed) {
    m_seconds->txtSekKeyPress(typed);
}

void Game::txtSekKeyUp(int keyCode) {
    m_seconds->txtSekKeyUp(keyCode);
}
