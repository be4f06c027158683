#pragma once

class EventPump;

// Each round takes one answer. The gate opens when a round stands and closes when its answer is
// taken; while it is closed, the answer buttons' clicks are no answers. So a click that the
// player gave before the round's buttons were on screen (one while the busy pointer showed)
// neither scores nor starts a round.
class AnswerGate final {
public:
    // Closed at start. The queued input is served through pump.
    explicit AnswerGate(EventPump& pump);
    AnswerGate(const AnswerGate&) = delete;
    AnswerGate& operator=(const AnswerGate&) = delete;

    // A round stands: its answer may be given.
    void open();
    // No round to answer (its answer was taken, or none could be set up).
    void close();
    // True for the first answer since the gate opened, which closes it; false for any later one.
    bool take();
    // Serves the input that arrived while the round was set up with the gate closed, then opens
    // it: that input was aimed at the screen before.
    void serveQueuedInput();

private:
    EventPump& m_pump;
    bool m_open = false;
};
