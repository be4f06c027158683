#pragma once

#include <QObject>

class QEvent;

// What the window answers while the game sets up a round and has to read or wait meanwhile (the
// first read of a huge index): it paints, and Escape or the close box end the game. Every other
// input is dropped, not kept for later: the round's set-up serves none, and a click aimed at the
// screen of before must not act on the round that follows.
class SetUpEvents final : public QObject {
public:
    SetUpEvents() = default;
    SetUpEvents(const SetUpEvents&) = delete;
    SetUpEvents& operator=(const SetUpEvents&) = delete;

    // Serves the pending events so, without sleeping.
    void serveOnce();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
