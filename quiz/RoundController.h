#pragma once

#include <functional>

#include <QString>

#include "TagCaptions.h"

class AnswerGate;
class Clock;
class EventPump;
class MissingDecoders;
class QuizView;
class RoundState;
class SongIndex;
class UndeletableIndexError;
class UnreadableIndexError;
struct PreviousNumber;

// The Click handler of cmdRechts: every round starts here. It counts the index, draws three
// candidates, chooses one for mp1 and opens it, shows the quiz screen, labels the answer buttons
// and plays the snippet. With id3click set it only relabels the buttons of the current round.
//
// Rounds never nest: a round asked for while a snippet wait runs (an answer, cmdRechts, Enter)
// ends that wait, and the handler that ran it starts the new round right after. A caption
// refresh has no wait of its own and runs nested, leaving the snippet sounding.
class RoundController final {
public:
    // A failure that comes back at every start of the round ends the run after this many
    // restarts, but not before it has come back for this long: a restart costs little, and a few
    // playable lines among many that are not (empty, or naming missing files) are still found.
    static constexpr int kMaxRestarts = 50;
    static constexpr double kMinRestartSeconds = 1.0;

    // showFolderChooser shows the folder chooser modally, owned by the main window, and returns
    // once it has closed. The gate is opened for every round that stands.
    RoundController(QuizView& view, RoundState& state, SongIndex& index, Clock& clock,
                    EventPump& pump, AnswerGate& answers, std::function<void()> showFolderChooser);
    ~RoundController();
    RoundController(const RoundController&) = delete;
    RoundController& operator=(const RoundController&) = delete;

    // Run by a click on cmdRechts, by the answer check and by the tag option.
    void cmdRechtsClick();

    // How many runs of the handler are on the stack right now (tests check that rounds never nest).
    int handlerDepth() const;

private:
    enum class RunEnd { Done, RoundRequested };

    RunEnd runOnce();
    bool setUpRound();
    void startRound(PreviousNumber& previous);
    bool captionStep();
    RunEnd playSnippet();
    void reportUnplayableIndex();
    void reportMissingDecoders(const MissingDecoders& failure);
    void reportUnreadableIndex(const UnreadableIndexError& failure);
    void reportUndeletableIndex(const UndeletableIndexError& failure);
    void showGiveUpBox(const QString& title, const QString& text);
    void reportSnippetFailure(const char* reason);

    QuizView& m_view;
    RoundState& m_state;
    SongIndex& m_index;
    Clock& m_clock;
    EventPump& m_pump;
    AnswerGate& m_answers;
    std::function<void()> m_showFolderChooser;
    TagCaptions m_tags;

    int m_depth = 0;
    bool m_snippetWaiting = false;
    bool m_roundRequested = false;
};
