#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventPump.h"
#include "core/TimedWait.h"
#include "tests/support/ScriptedClock.h"

namespace {

// Counts the passes and the longest sleep each was allowed, and sleeps not at all.
class CountingPump final : public EventPump {
public:
    void serveOnce(double longestSleepSec) override { sleeps.push_back(longestSleepSec); }
    std::vector<double> sleeps;
};

struct EndCase {
    const char* name;
    WaitEnd end;
    double lengthSec;
    int passes;
};

// A clock that moves one second a reading: the start is reading 1, pass k ends at reading k + 1.
TEST(TimedWaitTest, EndsAtItsLengthOrOnlyPastIt) {
    for (const EndCase& c : {
             EndCase{"at length, reached exactly", WaitEnd::AtLength, 3.0, 3},
             EndCase{"past length, exactly is not enough", WaitEnd::PastLength, 3.0, 4},
             EndCase{"at length, between readings", WaitEnd::AtLength, 2.5, 3},
             EndCase{"past length, between readings", WaitEnd::PastLength, 2.5, 3},
             EndCase{"no length: one pass", WaitEnd::AtLength, 0.0, 1},
             EndCase{"below zero: one pass", WaitEnd::AtLength, -5.0, 1},
         }) {
        ScriptedClock clock(100.0, 1.0);
        CountingPump pump;
        timedWait(clock, pump, c.lengthSec, c.end);
        EXPECT_EQ(static_cast<int>(pump.sleeps.size()), c.passes) << c.name;
        // Each pass sleeps at most the time left, never on a period of its own.
        ASSERT_FALSE(pump.sleeps.empty()) << c.name;
        EXPECT_EQ(pump.sleeps.front(), c.lengthSec) << c.name;
    }
}

TEST(TimedWaitTest, WhileHeldAPassSleepsUntilAnEventAndTheTimeCountsFromTheRelease) {
    ScriptedClock clock(100.0, 1.0);
    CountingPump pump;
    int pass = 0;
    timedWait(clock, pump, 3.0, WaitEnd::AtLength, [&] { return WaitPass{.held = ++pass <= 3}; });
    // Three held passes; the passes after them sleep with no time of their own, the fourth
    // serves the release and starts the three seconds anew. A pass that starts them reads the
    // clock twice, the others once.
    constexpr double kEvent = std::numeric_limits<double>::infinity();
    EXPECT_EQ(pump.sleeps, (std::vector<double>{3.0, kEvent, kEvent, kEvent, 2.0, 1.0}));
}

TEST(TimedWaitTest, StopEndsTheWaitWhateverTimeIsLeft) {
    ScriptedClock clock(100.0, 0.0);
    CountingPump pump;
    int pass = 0;
    timedWait(clock, pump, 10.0, WaitEnd::AtLength, [&] { return WaitPass{.stop = ++pass == 2}; });
    EXPECT_EQ(pump.sleeps.size(), 2U);
}

}  // namespace
