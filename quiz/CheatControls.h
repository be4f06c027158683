#pragma once

class QuizView;
class RoundState;

// The hold-down buttons cmdRepeat (hear more) and cmdSpeed (double speed), driven by their mouse
// presses and releases (or Space held on them). A failure of the player is told in a box, never
// thrown back to the window.
class CheatControls final {
public:
    CheatControls(QuizView& view, RoundState& state);
    CheatControls(const CheatControls&) = delete;
    CheatControls& operator=(const CheatControls&) = delete;

    void cmdRepeatMouseDown();
    void cmdRepeatMouseUp();
    void cmdSpeedMouseDown();
    void cmdSpeedMouseUp();

private:
    void tellFailureOf(void (CheatControls::*step)());
    void holdRepeat();
    void releaseRepeat();
    void holdSpeed();
    void releaseSpeed();

    QuizView& m_view;
    RoundState& m_state;
};
