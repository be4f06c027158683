#pragma once

#include <QTimer>

// One pass of a wait: serves the window's pending events, sleeping until one arrives but never
// longer than 10 ms, so a wait that reads the clock after each pass never spins a core.
class EventPump {
public:
    EventPump();
    virtual ~EventPump() = default;
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    virtual void serveOnce();

private:
    // One timer for every pass: restarting it is cheaper than making a new one each time.
    QTimer m_wakeUp;
};
