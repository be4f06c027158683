#include "AnswerCheck.h"

// Placeholder until the answer check lands.
AnswerCheck::AnswerCheck(FrmMain&, RoundController&) {}
void AnswerCheck::cmdClick(int) {}
void AnswerCheck::cmdTippClick() {}
