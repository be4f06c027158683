#pragma once

#include <cstdint>
#include <random>

// Numbers r with 0 <= r < 1. Seeded once at start-up; every draw of the game continues one
// sequence.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(std::uint64_t value) = 0;
    virtual double next() = 0;
};

class MersenneRandomSource final : public RandomSource {
public:
    void seed(std::uint64_t value) override;
    double next() override;

private:
    std::mt19937_64 m_engine;
};
