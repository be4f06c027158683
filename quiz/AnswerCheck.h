#pragma once

class FrmMain;
class RoundController;

// The Click handlers of the answer buttons cmd(1) to cmd(3) and of cmdTipp; connects itself to
// those buttons.
class AnswerCheck final {
public:
    AnswerCheck(FrmMain& form, RoundController& rounds);
    AnswerCheck(const AnswerCheck&) = delete;
    AnswerCheck& operator=(const AnswerCheck&) = delete;

    void cmdClick(int index);
    void cmdTippClick();
};
