#pragma once

#include <QTimer>

// One pass of a wait: serves the window's pending events, sleeping until one arrives or until
// `longestSleepSec` has passed (infinity: until an event arrives). A wait hands in the time it
// has left, so it wakes for an event or for its own end, never on a short period of its own.
class EventPump {
public:
    EventPump();
    virtual ~EventPump() = default;
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    virtual void serveOnce(double longestSleepSec);

private:
    // One timer for every pass: restarting it is cheaper than making a new one each time.
    QTimer m_wakeUp;
};
