/*
 * Repeats pump passes until the clock or the caller's afterPass ends the wait, measuring from one
 * start reading so that no rounding adds up.
 */
#include "TimedWait.h"

#include <limits>

#include "Clock.h"
#include "EventPump.h"

void timedWait(Clock& clock, EventPump& pump, double lengthSec, WaitEnd end,
               const std::function<WaitPass()>& afterPass) {
    constexpr double kUntilAnEvent = std::numeric_limits<double>::infinity();
    double start = clock.seconds();
    double elapsed = 0.0;
    bool held = false;
    for (;;) {
        pump.serveOnce(held ? kUntilAnEvent : lengthSec - elapsed);
        const WaitPass pass = afterPass ? afterPass() : WaitPass{};
        // Here held is still the previous pass's value: a 5 s wait whose release is seen at 12 s
        // ends at 17 s.
        if (pass.held || held) {
            start = clock.seconds();
        }
        held = pass.held;
        elapsed = clock.seconds() - start;
        const bool timeUp = end == WaitEnd::AtLength ? elapsed >= lengthSec : elapsed > lengthSec;
        if (pass.stop || timeUp) {
            return;
        }
    }
}
