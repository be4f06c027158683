#pragma once

#include <Qt>

class QKeyEvent;

// The Windows virtual-key code of a key event, the code that the seconds field's key-release test
// looks at: main-row digits 48-57, letters 65-90, keypad 96-111, function keys from 112,
// punctuation from 186, editing and cursor keys below 48. 0 for a key that has no code.
int virtualKeyCode(const QKeyEvent& event);
int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// The desktop's key to quit: Ctrl+Q, and whatever the platform's key scheme binds to quitting.
bool isQuitKey(const QKeyEvent& event);
