#pragma once

#include <QObject>

class FrmMain;
class MessageBoxes;
class RoundState;

// The hold-down buttons cmdRepeat (hear more) and cmdSpeed (double speed). Mouse presses and
// releases act, and Space held on the focused button; installs itself on the two buttons.
class CheatControls final : public QObject {
public:
    CheatControls(FrmMain& form, RoundState& state, MessageBoxes& boxes);
    CheatControls(const CheatControls&) = delete;
    CheatControls& operator=(const CheatControls&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The press (or release) handler of the button.
    void act(QObject* button, bool press);
    void holdRepeat();
    void releaseRepeat();
    void holdSpeed();
    void releaseSpeed();

    FrmMain& m_form;
    RoundState& m_state;
    MessageBoxes& m_boxes;
    // The button that Space holds down, if any.
    QObject* m_heldBySpace = nullptr;
};
