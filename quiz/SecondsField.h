#pragma once

class FrmMain;

// The snippet length: the seconds field txtSek and its spinner VScroll1 keep each other in step.
// Installs itself on the two controls.
class SecondsField final {
public:
    explicit SecondsField(FrmMain& form);
    SecondsField(const SecondsField&) = delete;
    SecondsField& operator=(const SecondsField&) = delete;
};
