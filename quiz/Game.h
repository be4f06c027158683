#pragma once

#include <functional>
#include <memory>

#include "QuizInput.h"

class AnswerCheck;
class AnswerGate;
class CheatControls;
class Clock;
class EventPump;
class MediaPlayer;
class QuizView;
class RandomSource;
class RoundController;
class RoundState;
class SecondsField;
class SongIndex;

// Everything the game's handlers need from outside; main hands in the real ones, tests their own.
struct GameDependencies {
    QuizView& view;
    MediaPlayer& mp1;  // plays the snippets
    MediaPlayer& id3;  // only reads tag text
    SongIndex& index;
    RandomSource& random;
    Clock& clock;
    EventPump& pump;
    std::function<void()> showFolderChooser;
};

// The quiz window's handlers and the state they share; the view reports the player's input to
// them through this object as long as it lives. Made once at start-up: it seeds the random
// source, the only seeding in the game's life, and tells the player once when no sound output
// can be opened.
class Game final : public QuizInput {
public:
    // What the player is told when memory runs out; the game then ends.
    static constexpr const char* kOutOfMemoryText =
        "Für das Spiel ist nicht mehr genug Arbeitsspeicher frei. Es wird beendet.";

    explicit Game(const GameDependencies& dependencies);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    RoundController& rounds() const;
    RoundState& state() const;

    void cmdRechtsClick() override;
    // Wakes the sound output for the snippet the click is likely to start.
    void cmdRechtsMouseDown() override;
    void cmdClick(int index) override;
    void cmdTippClick() override;
    // Has the captions rebuilt: a caption refresh of the round controller.
    void chkID3Click() override;
    void cmdRepeatMouseDown() override;
    void cmdRepeatMouseUp() override;
    void cmdSpeedMouseDown() override;
    void cmdSpeedMouseUp() override;
    void VScroll1Change(int value) override;
    void txtSekChange(const QString& text) override;
    void txtSekKeyPress(const QString& typed) override;
    void txtSekKeyUp(int keyCode) override;

private:
    // Runs a handler; when memory runs out in it, the player is told and the game ends.
    template <typename Handler>
    void guarded(Handler handler);
    void outOfMemory();

    QuizView& m_view;
    std::unique_ptr<RoundState> m_state;
    std::unique_ptr<AnswerGate> m_answerGate;
    std::unique_ptr<RoundController> m_rounds;
    std::unique_ptr<AnswerCheck> m_answers;
    std::unique_ptr<CheatControls> m_cheats;
    std::unique_ptr<SecondsField> m_seconds;
};
