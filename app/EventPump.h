#pragma once

// One pass of a wait: serves the window's pending events, sleeping until one arrives but never
// longer than 10 ms, so a wait that reads the clock after each pass never spins a core.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void serveOnce();
};
