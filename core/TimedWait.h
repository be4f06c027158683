#pragma once

#include <functional>

class Clock;
class EventPump;

// Where a wait's time is up: once the time elapsed reaches its length, or only once it has gone
// past it (a reading exactly at the length does not end the wait).
enum class WaitEnd { AtLength, PastLength };

// What the caller of a wait saw after a pass: held starts the wait's time anew from this pass,
// stop ends the wait whatever time is left.
struct WaitPass {
    bool held = false;
    bool stop = false;
};

// The game's timed wait: serves the window's events pass after pass and reads the clock after
// each, until lengthSec have gone by as `end` counts them; at least one pass. A pass sleeps until
// an event comes or the time is up, never on a period of its own. While held, only an event can
// end the hold, so a pass sleeps until one comes; the pass that serves the release still saw the
// hold, so the time after a hold counts from its end, the moment the hold was last seen.
void timedWait(Clock& clock, EventPump& pump, double lengthSec, WaitEnd end,
               const std::function<WaitPass()>& afterPass = {});
