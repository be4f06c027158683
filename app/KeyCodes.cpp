#include "KeyCodes.h"

#include <algorithm>
#include <array>

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// A run of Qt keys first..last with consecutive codes from firstCode. keypadOnly runs match only
// keys of the numeric keypad; they come first, so that the keypad's digits and operators do not
// take the codes of the main keys that type the same characters.
struct KeyRun {
    int first;
    int last;
    bool keypadOnly;
    int firstCode;
};

constexpr KeyRun single(int key, int code, bool keypadOnly = false) {
    return {key, key, keypadOnly, code};
}

// Symbols take the code of the key that types them on the German keyboard, the game's home
// layout: a shifted or AltGr digit key keeps its digit's code ("§" is 51, "=" and "}" are 48),
// "@", "€" and "µ" the codes of Q, E and M.
constexpr std::array kRuns{
    // Numeric keypad.
    KeyRun{Qt::Key_0, Qt::Key_9, true, 96},
    single(Qt::Key_Asterisk, 106, true),
    single(Qt::Key_Plus, 107, true),
    single(Qt::Key_Minus, 109, true),
    single(Qt::Key_Period, 110, true),
    single(Qt::Key_Comma, 110, true),
    single(Qt::Key_Slash, 111, true),

    // Editing, cursor and modifier keys.
    single(Qt::Key_Backspace, 8),
    single(Qt::Key_Tab, 9),
    single(Qt::Key_Backtab, 9),
    single(Qt::Key_Clear, 12),
    single(Qt::Key_Return, 13),
    single(Qt::Key_Enter, 13),
    single(Qt::Key_Shift, 16),
    single(Qt::Key_Control, 17),
    single(Qt::Key_Alt, 18),
    single(Qt::Key_AltGr, 18),
    single(Qt::Key_Pause, 19),
    single(Qt::Key_CapsLock, 20),
    single(Qt::Key_Escape, 27),
    single(Qt::Key_Space, 32),
    single(Qt::Key_PageUp, 33),
    single(Qt::Key_PageDown, 34),
    single(Qt::Key_End, 35),
    single(Qt::Key_Home, 36),
    single(Qt::Key_Left, 37),
    single(Qt::Key_Up, 38),
    single(Qt::Key_Right, 39),
    single(Qt::Key_Down, 40),
    single(Qt::Key_Print, 44),
    single(Qt::Key_Insert, 45),
    single(Qt::Key_Delete, 46),
    single(Qt::Key_Meta, 91),
    single(Qt::Key_Menu, 93),
    single(Qt::Key_NumLock, 144),
    single(Qt::Key_ScrollLock, 145),

    // Main-row digit keys with what Shift and AltGr type on them.
    KeyRun{Qt::Key_0, Qt::Key_9, false, 48},
    single(Qt::Key_Equal, 48),
    single(Qt::Key_BraceRight, 48),
    single(Qt::Key_Exclam, 49),
    single(Qt::Key_QuoteDbl, 50),
    single(Qt::Key_twosuperior, 50),
    single(Qt::Key_section, 51),
    single(Qt::Key_threesuperior, 51),
    single(Qt::Key_Dollar, 52),
    single(Qt::Key_Percent, 53),
    single(Qt::Key_Ampersand, 54),
    single(Qt::Key_Slash, 55),
    single(Qt::Key_BraceLeft, 55),
    single(Qt::Key_ParenLeft, 56),
    single(Qt::Key_BracketLeft, 56),
    single(Qt::Key_ParenRight, 57),
    single(Qt::Key_BracketRight, 57),

    // Letter keys.
    KeyRun{Qt::Key_A, Qt::Key_Z, false, 65},
    single(Qt::Key_At, 81),
    single(0x20ac, 69),  // "€": Qt names printable keys by their character
    single(Qt::Key_mu, 77),

    KeyRun{Qt::Key_F1, Qt::Key_F24, false, 112},

    // Punctuation keys.
    single(Qt::Key_Udiaeresis, 186),
    single(Qt::Key_Plus, 187),
    single(Qt::Key_Asterisk, 187),
    single(Qt::Key_AsciiTilde, 187),
    single(Qt::Key_Comma, 188),
    single(Qt::Key_Semicolon, 188),
    single(Qt::Key_Minus, 189),
    single(Qt::Key_Underscore, 189),
    single(Qt::Key_Period, 190),
    single(Qt::Key_Colon, 190),
    single(Qt::Key_NumberSign, 191),
    single(Qt::Key_Apostrophe, 191),
    single(Qt::Key_Odiaeresis, 192),
    single(Qt::Key_ssharp, 219),
    single(Qt::Key_Question, 219),
    single(Qt::Key_Backslash, 219),
    single(Qt::Key_AsciiCircum, 220),
    single(Qt::Key_degree, 220),
    single(Qt::Key_Dead_Circumflex, 220),
    single(Qt::Key_acute, 221),
    single(Qt::Key_QuoteLeft, 221),
    single(Qt::Key_Dead_Acute, 221),
    single(Qt::Key_Dead_Grave, 221),
    single(Qt::Key_Adiaeresis, 222),
    single(Qt::Key_Less, 226),
    single(Qt::Key_Greater, 226),
    single(Qt::Key_Bar, 226),
};

}  // namespace

int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const auto run = std::find_if(kRuns.begin(), kRuns.end(), [&](const KeyRun& r) {
        return qtKey >= r.first && qtKey <= r.last && (keypad || !r.keypadOnly);
    });
    return run == kRuns.end() ? 0 : run->firstCode + (qtKey - run->first);
}

int virtualKeyCode(const QKeyEvent& event) {
    return virtualKeyCode(event.key(), event.modifiers());
}

bool isQuitKey(const QKeyEvent& event) {
    // Some key schemes (the Windows one, which offscreen platforms take) bind nothing to it.
    return event.matches(QKeySequence::Quit) ||
           (event.key() == Qt::Key_Q && event.modifiers() == Qt::ControlModifier);
}
