#pragma once

#include <QObject>
#include <QString>

class AnswerGate;
class FrmMain;
class RoundController;

// The Click handlers of the answer buttons cmd(1) to cmd(3) and of cmdTipp; connects itself to
// those buttons. A click counts only as the first answer of a round that stands (the gate).
class AnswerCheck final {
public:
    AnswerCheck(FrmMain& form, RoundController& rounds, AnswerGate& answers);
    AnswerCheck(const AnswerCheck&) = delete;
    AnswerCheck& operator=(const AnswerCheck&) = delete;

    void cmdClick(int index);
    void cmdTippClick();

private:
    bool isPlayed(int index) const;
    QString rightAnswerText() const;
    QString tagAnswerText() const;

    FrmMain& m_form;
    RoundController& m_rounds;
    AnswerGate& m_answers;
    // Context of the button connections: they end with this object, whatever outlives whom.
    QObject m_connections;
};
