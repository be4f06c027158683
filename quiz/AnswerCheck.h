#pragma once

#include <QString>

class AnswerGate;
class QuizView;
class RoundController;
class RoundState;

// The Click handlers of the answer buttons cmd(1) to cmd(3) and of cmdTipp. A click counts only
// as the first answer of a round that stands (the gate). An answer is judged by what the player
// sees: a button that reads like the played song's is right, and the tip never disables it.
class AnswerCheck final {
public:
    AnswerCheck(QuizView& view, RoundState& state, RoundController& rounds, AnswerGate& answers);
    AnswerCheck(const AnswerCheck&) = delete;
    AnswerCheck& operator=(const AnswerCheck&) = delete;

    void cmdClick(int index);
    void cmdTippClick();

private:
    bool isPlayed(int index) const;
    // Right: the played candidate, or one whose caption reads exactly like the played one's.
    bool readsAsPlayed(int index) const;
    QString rightAnswerText() const;

    QuizView& m_view;
    RoundState& m_state;
    RoundController& m_rounds;
    AnswerGate& m_answers;
};
