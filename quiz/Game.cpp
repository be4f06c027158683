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

Game::Game(const GameParts& parts)
    : m_form(parts.form),
      m_state(std::make_unique<RoundState>(parts.mp1, parts.id3, parts.random)),
      m_answerGate(std::make_unique<AnswerGate>(parts.form)),
      m_rounds(std::make_unique<RoundController>(parts.form, *m_state, parts.index, parts.clock,
                                                 parts.pump, parts.boxes, *m_answerGate,
                                                 parts.showFolderChooser)),
      m_answers(std::make_unique<AnswerCheck>(parts.form, *m_state, parts.boxes, *m_rounds,
                                              *m_answerGate)),
      m_cheats(std::make_unique<CheatControls>(parts.form, *m_state, parts.boxes)),
      m_seconds(std::make_unique<SecondsField>(parts.form)) {
    parts.random.seed(systemClockSeed());
    // Only mp1 plays. Its first snippet opens the output; when that fails, the game goes on
    // without sound.
    parts.mp1.setOutputFailureHandler(
        [&form = parts.form, &boxes = parts.boxes](const QString& reason) {
            boxes.show(&form, MessageBoxes::kWarning, QStringLiteral("Keine Tonausgabe"),
                       QStringLiteral("Es konnte keine Tonausgabe geöffnet werden, das Spiel läuft "
                                      "ohne Ton weiter.\r\n\r\nGrund: %1")
                           .arg(reason));
        });
    // toggled, not clicked: the program's own unticking must refresh the captions too.
    QObject::connect(m_form.chkID3(), &QCheckBox::toggled, &m_connections,
                     [this] { chkID3Click(); });
}

Game::~Game() {
    // The handler names the form and the boxes, which may go before the player does.
    m_state->mp1().setOutputFailureHandler(nullptr);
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
