/*
 * Gives the steady clock's reading in seconds; its starting point is arbitrary, so only
 * differences count.
 */
#include "Clock.h"

#include <chrono>

double SteadyClock::seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
