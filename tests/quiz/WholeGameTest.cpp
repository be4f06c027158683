#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTest>

#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"

namespace {

// One round as the player plays it: which lines are drawn and which candidate sounds, whether
// the player answers right, and whether during the snippet (after a few passes of its wait) or
// once it has ended. tip: the player asks for a tip during the snippet first.
struct PlannedRound {
    std::array<int, 3> lines;
    int played;
    bool right;
    bool duringSnippet;
    bool tip;
};

constexpr int kSongs = 6;
constexpr int kRounds = 20;
constexpr long kAnswerPass = 3;  // of a wait's 16 passes

std::vector<PlannedRound> planGame() {
    std::vector<PlannedRound> plan;
    for (int round = 0; round < kRounds; ++round) {
        // Three different lines per round, so every other button is a wrong answer.
        const std::array<int, 3> lines{round % kSongs + 1, (round + 1) % kSongs + 1,
                                       (round + 3) % kSongs + 1};
        plan.push_back({lines, round % 3 + 1, round % 5 != 1 && round % 5 != 4, round % 4 >= 2,
                        round % 7 == 3});
    }
    return plan;
}

TEST(WholeGameTest, TwentyRoundsAddUp) {
    GameFixture fx;
    std::vector<std::string> songs;
    for (int k = 0; k < kSongs; ++k) {
        songs.push_back(
            fx.song("Song " + std::to_string(k + 1) + ".mp3", {.hz = 300.0 + 110.0 * k}));
    }
    fx.writeIndex(songs);

    const std::vector<PlannedRound> plan = planGame();
    for (const PlannedRound& round : plan) {
        for (const int line : round.lines) {
            fx.random.queue.push_back((line - 0.5) / kSongs);
        }
        fx.random.queue.push_back(std::array{0.2, 0.5, 0.9}.at(round.played - 1));
    }
    // The round that stands at the end.
    for (const double r : {0.1, 0.3, 0.5, 0.2}) {
        fx.random.queue.push_back(r);
    }

    int answered = 0;  // also the number of the round standing now, from 0
    long passesInRound = 0;
    int deepestHandler = 0;
    std::vector<std::string> wronglyAnswered;  // played paths, in order

    // The player's answer to the round standing now, checked against what it should be.
    const auto answer = [&] {
        const PlannedRound& round = plan.at(answered);
        EXPECT_EQ(fx.mp1.fileName(), songs.at(round.lines.at(round.played - 1) - 1))
            << "round " << answered;
        const int wrongButton = round.played % 3 + 1;
        if (!round.right) {
            wronglyAnswered.push_back(fx.mp1.fileName());
        }
        ++answered;
        passesInRound = 0;
        fx.clickAnswer(round.right ? round.played : wrongButton);
    };

    fx.pump.onServe = [&] {
        deepestHandler = std::max(deepestHandler, fx.rounds().handlerDepth());
        ++passesInRound;
        if (answered >= kRounds) {
            return;
        }
        const PlannedRound& round = plan.at(answered);
        if (round.tip && passesInRound == kAnswerPass - 1) {
            QTest::mouseClick(control<QPushButton>(fx.form, "cmdTipp"), Qt::LeftButton);
            EXPECT_TRUE(answerButton(fx.form, round.played)->isEnabled()) << "round " << answered;
        }
        if (round.duringSnippet && passesInRound == kAnswerPass) {
            answer();
        }
    };

    fx.clickRechts();
    while (answered < kRounds) {
        // The snippet has run out without an answer.
        ASSERT_FALSE(plan.at(answered).duringSnippet) << "round " << answered;
        answer();
    }

    const auto rights = std::count_if(plan.begin(), plan.end(),
                                      [](const PlannedRound& round) { return round.right; });
    const auto duringSnippet = std::count_if(
        plan.begin(), plan.end(), [](const PlannedRound& round) { return round.duringSnippet; });
    ASSERT_GT(rights, 0);
    ASSERT_LT(rights, kRounds);
    ASSERT_GT(duringSnippet, 0);

    // The 21st round stands; lblF counts the twenty rounds that ended without a right answer.
    EXPECT_EQ(control<QLabel>(fx.form, "lblR")->text(), QString::number(rights));
    EXPECT_EQ(control<QLabel>(fx.form, "lblF")->text(), QString::number(kRounds - rights));
    EXPECT_EQ(fx.random.draws, 4 * (kRounds + 1));

    ASSERT_EQ(fx.boxes.shown.size(), wronglyAnswered.size());
    for (std::size_t k = 0; k < wronglyAnswered.size(); ++k) {
        EXPECT_EQ(fx.boxes.shown.at(k).text,
                  QStringLiteral("Das war leider falsch !\r\n\r\nRichtig war:\r\n") +
                      QString::fromStdString(wronglyAnswered.at(k)) + QStringLiteral(" !"));
    }

    // Answers during the snippet end its wait: the rounds never pile up on the stack.
    EXPECT_EQ(deepestHandler, 1);
    EXPECT_EQ(fx.rounds().handlerDepth(), 0);
}

}  // namespace
