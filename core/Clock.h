#pragma once

// Seconds with fractions that never step back. The waits of the game read it; tests hand in their
// own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double seconds() = 0;
};

class SteadyClock final : public Clock {
public:
    double seconds() override;
};
