#include "Game.h"

#include <chrono>
#include <cstdint>

#include <QCheckBox>

#include "AnswerCheck.h"
#include "AnswerGate.h"
#include "CheatControls.h"
#include "RoundController.h"
#include "RoundState.h"
#include "SecondsField.h"

#include "app/FrmMain.h"
#include "app/MessageBoxes.h"
#include "app/RandomSource.h"
#include "player/MediaPlayer.h"

namespace {

std::uint64_t systemClockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

}  // namespace

Game::Game(const GameDependencies& dependencies)
    : m_form(dependencies.form),
      m_state(
          std::make_unique<RoundState>(dependencies.mp1, dependencies.id3, dependencies.random)),
      m_answerGate(std::make_unique<AnswerGate>(dependencies.form)),
      m_rounds(std::make_unique<RoundController>(
          dependencies.form, *m_state, dependencies.index, dependencies.clock, dependencies.pump,
          dependencies.boxes, *m_answerGate, dependencies.showFolderChooser)),
      m_answers(std::make_unique<AnswerCheck>(dependencies.form, *m_state, dependencies.boxes,
                                              *m_rounds, *m_answerGate)),
      m_cheats(std::make_unique<CheatControls>(dependencies.form, *m_state, dependencies.boxes)),
      m_seconds(std::make_unique<SecondsField>(dependencies.form)) {
    dependencies.random.seed(systemClockSeed());
    // Only mp1 plays. Its first snippet opens the output; when that fails, the game goes on
    // without sound, told once per outage, and each new snippet tries the output again.
    dependencies.mp1.setOutputFailureHandler(
        [&form = dependencies.form, &boxes = dependencies.boxes](const QString& reason) {
            boxes.show(&form, MessageBoxes::kWarning, QStringLiteral("Keine Tonausgabe"),
                       QStringLiteral("Es konnte keine Tonausgabe geöffnet werden, das Spiel läuft "
                                      "ohne Ton weiter.\r\n\r\nGrund: %1")
                           .arg(reason));
        });
    // A sound server slow to answer holds up the round's set-up for a bounded time, during which
    // the window paints and can be closed.
    dependencies.mp1.setOutputWaitingHandler([this] { m_setUpEvents.serveOnce(); });
    // toggled, not clicked: the program's own unticking must refresh the captions too.
    QObject::connect(m_form.chkID3(), &QCheckBox::toggled, &m_connections,
                     [this] { chkID3Click(); });
}

Game::~Game() {
    // The handlers name the form and the boxes, which may go before the player does.
    m_state->mp1().setOutputFailureHandler(nullptr);
    m_state->mp1().setOutputWaitingHandler(nullptr);
}

void Game::chkID3Click() {
    m_state->setId3click(true);
    m_rounds->cmdRechtsClick();
}

RoundController& Game::rounds() const {
    return *m_rounds;
}

RoundState& Game::state() const {
    return *m_state;
}
