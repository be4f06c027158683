#pragma once

class FrmMain;

// The hold-down buttons cmdRepeat (hear more) and cmdSpeed (double speed). Only mouse presses
// and releases act; installs itself on the two buttons.
class CheatControls final {
public:
    explicit CheatControls(FrmMain& form);
    CheatControls(const CheatControls&) = delete;
    CheatControls& operator=(const CheatControls&) = delete;
};
