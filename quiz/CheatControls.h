#pragma once

#include <QObject>

class FrmMain;
class MessageBoxes;
class RoundState;

// The hold-down buttons cmdRepeat (hear more) and cmdSpeed (double speed). Only mouse presses
// and releases act; installs itself on the two buttons.
class CheatControls final : public QObject {
public:
    CheatControls(FrmMain& form, RoundState& state, MessageBoxes& boxes);
    CheatControls(const CheatControls&) = delete;
    CheatControls& operator=(const CheatControls&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void holdRepeat();
    void releaseRepeat();
    void holdSpeed();
    void releaseSpeed();

    FrmMain& m_form;
    RoundState& m_state;
    MessageBoxes& m_boxes;
};
