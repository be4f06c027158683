/*
 * Checks virtualKeyCode, which turns a Qt key and its modifiers into a Windows virtual key code,
 * with expectations that follow a German keyboard layout. A table pairs inputs with expected
 * codes, and one test loops over it using the overload that takes key and modifiers. A second test
 * builds key events and checks that the event overload gives the same kind of result.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "app/KeyCodes.h"

namespace {

struct KeyCase {
    // Printed when the row fails; all rows share one assertion, so this text tells them apart.
    const char* name;
    int qtKey;
    // Can decide the result for the same Qt key: Key_Slash gives 55 with shift, as the 7 key, but
    // 111 with the keypad flag.
    Qt::KeyboardModifiers modifiers;
    // Expected result, where 0 means that the key has no code.
    int code;
};

constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kKeypad = Qt::KeypadModifier;

// Each row stands alone, so order doesn't matter. Qt names a key by the character it types, so
// shifted and AltGr rows must lead back to the physical key: Key_Equal with shift is the 0 key,
// 48.
const KeyCase kCases[] = {
    // Editing, cursor and modifier keys lie below the digits.
    {"backspace", Qt::Key_Backspace, kNone, 8},
    {"tab", Qt::Key_Tab, kNone, 9},
    {"shift tab", Qt::Key_Backtab, kShift, 9},
    {"return", Qt::Key_Return, kNone, 13},
    {"keypad enter", Qt::Key_Enter, kKeypad, 13},
    {"shift", Qt::Key_Shift, kShift, 16},
    {"control", Qt::Key_Control, Qt::ControlModifier, 17},
    {"alt", Qt::Key_Alt, Qt::AltModifier, 18},
    {"escape", Qt::Key_Escape, kNone, 27},
    {"blank", Qt::Key_Space, kNone, 32},
    {"page up", Qt::Key_PageUp, kNone, 33},
    {"page down", Qt::Key_PageDown, kNone, 34},
    {"end", Qt::Key_End, kNone, 35},
    {"home", Qt::Key_Home, kNone, 36},
    {"left", Qt::Key_Left, kNone, 37},
    {"up", Qt::Key_Up, kNone, 38},
    {"right", Qt::Key_Right, kNone, 39},
    {"down", Qt::Key_Down, kNone, 40},
    {"keypad home without num lock", Qt::Key_Home, kKeypad, 36},
    {"insert", Qt::Key_Insert, kNone, 45},
    {"delete", Qt::Key_Delete, kNone, 46},
    {"keypad delete without num lock", Qt::Key_Delete, kKeypad, 46},

    // Main-row digits, also shifted: the key keeps the digit's code.
    {"digit 0", Qt::Key_0, kNone, 48},
    {"digit 7", Qt::Key_7, kNone, 55},
    {"digit 9", Qt::Key_9, kNone, 57},
    {"shift 1 types !", Qt::Key_Exclam, kShift, 49},
    {"shift 3 types section sign", Qt::Key_section, kShift, 51},
    {"shift 7 types /", Qt::Key_Slash, kShift, 55},
    {"shift 0 types =", Qt::Key_Equal, kShift, 48},
    {"altgr 7 types {", Qt::Key_BraceLeft, Qt::GroupSwitchModifier, 55},

    // Letters, with and without shift.
    {"letter a", Qt::Key_A, kNone, 65},
    {"letter Z", Qt::Key_Z, kShift, 90},
    {"altgr q types @", Qt::Key_At, Qt::GroupSwitchModifier, 81},

    // Numeric keypad with num lock.
    {"keypad 0", Qt::Key_0, kKeypad, 96},
    {"keypad 9", Qt::Key_9, kKeypad, 105},
    {"keypad *", Qt::Key_Asterisk, kKeypad, 106},
    {"keypad +", Qt::Key_Plus, kKeypad, 107},
    {"keypad -", Qt::Key_Minus, kKeypad, 109},
    {"keypad decimal, English", Qt::Key_Period, kKeypad, 110},
    {"keypad decimal, German", Qt::Key_Comma, kKeypad, 110},
    {"keypad /", Qt::Key_Slash, kKeypad, 111},

    // Function keys.
    {"F1", Qt::Key_F1, kNone, 112},
    {"F12", Qt::Key_F12, kNone, 123},
    {"F24", Qt::Key_F24, kNone, 135},

    // Punctuation keys of the main block.
    {"u umlaut", Qt::Key_Udiaeresis, kNone, 186},
    {"plus", Qt::Key_Plus, kNone, 187},
    {"comma", Qt::Key_Comma, kNone, 188},
    {"minus", Qt::Key_Minus, kNone, 189},
    {"full stop", Qt::Key_Period, kNone, 190},
    {"number sign", Qt::Key_NumberSign, kNone, 191},
    {"o umlaut", Qt::Key_Odiaeresis, kNone, 192},
    {"sharp s", Qt::Key_ssharp, kNone, 219},
    {"circumflex", Qt::Key_Dead_Circumflex, kNone, 220},
    {"acute", Qt::Key_Dead_Acute, kNone, 221},
    {"a umlaut", Qt::Key_Adiaeresis, kNone, 222},
    {"less than", Qt::Key_Less, kNone, 226},

    // Keys without a code.
    {"unknown key", Qt::Key_unknown, kNone, 0},
    {"volume up", Qt::Key_VolumeUp, kNone, 0},
};

}  // namespace

TEST(KeyCodes, MapsQtKeysToVirtualKeyCodes) {
    for (const KeyCase& c : kCases) {
        // EXPECT_EQ doesn't end the test on a mismatch, so one run reports every failing row.
        EXPECT_EQ(virtualKeyCode(c.qtKey, c.modifiers), c.code) << c.name;
    }
}

TEST(KeyCodes, ReadsKeyAndModifiersOfTheEvent) {
    // The two events differ only in the keypad flag, so dropping the modifiers would fail one
    // check: 96 + 7 = 103 on the keypad, 48 + 7 = 55 on the main row.
    const QKeyEvent keypadSeven(QEvent::KeyRelease, Qt::Key_7, Qt::KeypadModifier, "7");
    const QKeyEvent mainSeven(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, "7");
    EXPECT_EQ(virtualKeyCode(keypadSeven), 103);
    EXPECT_EQ(virtualKeyCode(mainSeven), 55);
}
