#pragma once

#include <QObject>
#include <QString>

class AnswerGate;
class FrmMain;
class MessageBoxes;
class RoundController;
class RoundState;

// The Click handlers of the answer buttons cmd(1) to cmd(3) and of cmdTipp; connects itself to
// those buttons. A click counts only as the first answer of a round that stands (the gate).
class AnswerCheck final {
public:
    AnswerCheck(FrmMain& form, RoundState& state, MessageBoxes& boxes, RoundController& rounds,
                AnswerGate& answers);
    AnswerCheck(const AnswerCheck&) = delete;
    AnswerCheck& operator=(const AnswerCheck&) = delete;

    void cmdClick(int index);
    void cmdTippClick();

private:
    bool isPlayed(int index) const;
    QString rightAnswerText() const;

    FrmMain& m_form;
    RoundState& m_state;
    MessageBoxes& m_boxes;
    RoundController& m_rounds;
    AnswerGate& m_answers;
    // Context of the button connections: they end with this object, whatever outlives whom.
    QObject m_connections;
};
