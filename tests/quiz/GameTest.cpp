#include <stdexcept>

#include <gtest/gtest.h>

#include "quiz/RoundState.h"
#include "tests/support/GameFixture.h"

namespace {

TEST(GameTest, StartUpSeedsTheChanceOnceAndHoldsNoRound) {
    GameFixture fx;

    // The only seeding in the game's life, from the system clock, before any draw.
    ASSERT_EQ(fx.random.seeds.size(), 1u);
    EXPECT_NE(fx.random.seeds.front(), 0u);
    EXPECT_EQ(fx.random.draws, 0);

    const RoundState& state = fx.state();
    EXPECT_FALSE(state.id3click());
    EXPECT_FALSE(state.down());
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(state.titel(k), "") << k;
    }
    EXPECT_THROW(state.titel(0), std::out_of_range);
    EXPECT_THROW(state.titel(4), std::out_of_range);
}

}  // namespace
