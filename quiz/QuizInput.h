#pragma once

#include <QString>

// What the player does on the quiz's controls, as the window reports it: one handler for each
// control and event, named after them.
class QuizInput {
public:
    virtual void cmdRechtsClick() = 0;
    // The mouse button (or Space) went down on cmdRechts: its click is likely to follow.
    virtual void cmdRechtsMouseDown() = 0;
    // index 1 to 3
    virtual void cmdClick(int index) = 0;
    virtual void cmdTippClick() = 0;
    // Raised on every change of the tag option, by the player or by the program.
    virtual void chkID3Click() = 0;
    // Mouse presses and releases, a double click's second press a press; Space held on the
    // focused button counts as a held mouse button.
    virtual void cmdRepeatMouseDown() = 0;
    virtual void cmdRepeatMouseUp() = 0;
    virtual void cmdSpeedMouseDown() = 0;
    virtual void cmdSpeedMouseUp() = 0;
    // The spinner's value and the seconds field's text, raised only on a real change.
    virtual void VScroll1Change(int value) = 0;
    virtual void txtSekChange(const QString& text) = 0;
    // A key pressed in the seconds field, before the field inserts what it types (typed is empty
    // for a key that types nothing); a key coming up there, by its virtual-key code, once per
    // release.
    virtual void txtSekKeyPress(const QString& typed) = 0;
    virtual void txtSekKeyUp(int keyCode) = 0;

protected:
    ~QuizInput() = default;
};
