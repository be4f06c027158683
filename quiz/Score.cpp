/*
 * Returns changed copies: a round won takes 2:3 over 2:4 to 3:3.
 */
#include "Score.h"

Score withRoundStarted(Score score) {
    score.wrong += 1;
    return score;
}

Score withRightAnswer(Score score) {
    score.right += 1;
    score.wrong -= 1;
    return score;
}
