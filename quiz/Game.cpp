#include "Game.h"

#include "AnswerCheck.h"
#include "CheatControls.h"
#include "RoundController.h"
#include "SecondsField.h"

Game::Game(const GameParts& parts)
    : m_rounds(std::make_unique<RoundController>(parts.form, parts.index, parts.random, parts.clock,
                                                 parts.pump, parts.boxes,
                                                 parts.showFolderChooser)),
      m_answers(std::make_unique<AnswerCheck>(parts.form, *m_rounds)),
      m_cheats(std::make_unique<CheatControls>(parts.form)),
      m_seconds(std::make_unique<SecondsField>(parts.form)) {}

Game::~Game() = default;

RoundController& Game::rounds() const {
    return *m_rounds;
}
