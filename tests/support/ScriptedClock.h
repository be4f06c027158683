#pragma once

#include <functional>

#include "core/Clock.h"

// A clock the test drives: every reading advances it by `step` seconds, and onRead (if set) sees
// each reading before it is returned, so a test can act at a given moment of a wait.
class ScriptedClock final : public Clock {
public:
    explicit ScriptedClock(double start = 1000.0, double step = 0.0) : now(start), step(step) {}

    double seconds() override {
        now += step;
        ++reads;
        if (onRead) {
            onRead(now);
        }
        return now;
    }

    double now;
    double step;
    int reads = 0;
    std::function<void(double)> onRead;
};
