/*
 * Repeats passes of the event pump until the time is up or afterPass asks to stop.
 */
#include "TimedWait.h"

#include "Clock.h"
#include "EventPump.h"

void timedWait(Clock& clock, EventPump& pump, double lengthSec, WaitEnd end,
               const std::function<WaitPass()>& afterPass, double heldPassSec) {
    double start = clock.seconds();
    double elapsed = 0.0;
    WaitPass pass;
    for (;;) {
        // With 2.0 s to wait and 0.5 s elapsed, the pump may sleep 1.5 s.
        pump.serveOnce(pass.held ? heldPassSec : lengthSec - elapsed);
        pass = afterPass ? afterPass() : WaitPass{};
        // Moving start makes the full length count again from this pass.
        if (pass.held) {
            start = clock.seconds();
        }
        elapsed = clock.seconds() - start;
        const bool timeUp = end == WaitEnd::AtLength ? elapsed >= lengthSec : elapsed > lengthSec;
        if (pass.stop || timeUp) {
            return;
        }
    }
}
