#pragma once

// The score: the counts of right and wrong answers, as the counters show them.
struct Score {
    double right = 0.0;
    double wrong = 0.0;
};

// Every round counts as wrong until it is answered: its start adds a wrong answer, and a right
// answer turns that one into a right one.
Score withRoundStarted(Score score);
Score withRightAnswer(Score score);
