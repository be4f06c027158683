#pragma once

#include <deque>
#include <functional>
#include <random>

#include "core/RandomSource.h"

// Chance the test writes: the queued numbers come first, in order; after them a fixed-seed
// engine takes over, so a test scripts only the draws it cares about. onDraw (if set) runs at
// every draw, as a player would act while a round is being set up.
class ScriptedRandom final : public RandomSource {
public:
    void seed(std::uint64_t value) override { seeds.push_back(value); }
    double next() override {
        ++draws;
        if (onDraw) {
            onDraw();
        }
        if (!queue.empty()) {
            const double r = queue.front();
            queue.pop_front();
            return r;
        }
        return std::uniform_real_distribution<double>(0.0, 1.0)(m_fallback);
    }

    std::deque<double> queue;
    std::deque<std::uint64_t> seeds;
    int draws = 0;
    std::function<void()> onDraw;

private:
    std::mt19937_64 m_fallback{12345};
};
