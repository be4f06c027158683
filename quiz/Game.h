#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "app/SetUpEvents.h"

class AnswerCheck;
class AnswerGate;
class CheatControls;
class Clock;
class EventPump;
class FrmMain;
class MediaPlayer;
class MessageBoxes;
class RandomSource;
class RoundController;
class RoundState;
class SecondsField;
class SongIndex;

// Everything the game's handlers need from outside; main hands in the real ones, tests their own.
struct GameDependencies {
    FrmMain& form;
    MediaPlayer& mp1;  // plays the snippets
    MediaPlayer& id3;  // only reads tag text
    SongIndex& index;
    RandomSource& random;
    Clock& clock;
    EventPump& pump;
    MessageBoxes& boxes;
    std::function<void()> showFolderChooser;
};

// The quiz window's handlers, wired to the form's controls, and the state they share. Made once
// at start-up: it seeds the random source, the only seeding in the game's life, and tells the
// player once when no sound output can be opened.
class Game final {
public:
    explicit Game(const GameDependencies& dependencies);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    RoundController& rounds() const;
    RoundState& state() const;

private:
    // The Click handler of chkID3: runs on every change of the box, by the player or by the
    // program (the tag-failure handler unticks it), and has the captions rebuilt.
    void chkID3Click();

    FrmMain& m_form;
    // What the window answers while a sound server is slow to answer inside a round's set-up.
    SetUpEvents m_setUpEvents;
    std::unique_ptr<RoundState> m_state;
    std::unique_ptr<AnswerGate> m_answerGate;
    std::unique_ptr<RoundController> m_rounds;
    std::unique_ptr<AnswerCheck> m_answers;
    std::unique_ptr<CheatControls> m_cheats;
    std::unique_ptr<SecondsField> m_seconds;
    // Context of the check box connection: it ends with this object, whatever outlives whom.
    QObject m_connections;
};
