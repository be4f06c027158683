#include "Game.h"

#include <QCheckBox>

#include "AnswerCheck.h"
#include "AnswerGate.h"
#include "CheatControls.h"
#include "RoundController.h"
#include "SecondsField.h"
#include "app/FrmMain.h"

Game::Game(const GameParts& parts)
    : m_form(parts.form),
      m_answerGate(std::make_unique<AnswerGate>(parts.form)),
      m_rounds(std::make_unique<RoundController>(parts.form, parts.index, parts.random, parts.clock,
                                                 parts.pump, parts.boxes, *m_answerGate,
                                                 parts.showFolderChooser)),
      m_answers(std::make_unique<AnswerCheck>(parts.form, *m_rounds, *m_answerGate)),
      m_cheats(std::make_unique<CheatControls>(parts.form)),
      m_seconds(std::make_unique<SecondsField>(parts.form)) {
    // toggled, not clicked: the program's own unticking must refresh the captions too.
    QObject::connect(m_form.chkID3(), &QCheckBox::toggled, &m_connections,
                     [this] { chkID3Click(); });
}

Game::~Game() = default;

void Game::chkID3Click() {
    m_form.setId3click(true);
    m_rounds->cmdRechtsClick();
}

RoundController& Game::rounds() const {
    return *m_rounds;
}
