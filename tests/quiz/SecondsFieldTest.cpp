/*
 * Drives the seconds field and the scroll bar beside it through simulated input, then checks the
 * text of the one against the value of the other. Small helpers describe input as strokes, which
 * play() turns into key events or a direct replacement of the text, while clickArrow() aims the
 * mouse at the scroll bar. Two tests loop over tables of cases on a single fixture, so showValue()
 * has to put both controls into a known state before each case. The default locale is shared by
 * the whole process, and the fixture puts it back when it is destroyed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>

#include "tests/support/Controls.h"
#include "tests/support/GameFixture.h"

namespace {

// One step of the player at the seconds field: a key typed (pressed and released), or, with
// key 0, the whole text replaced by `text` as a paste over a selection would.
struct Stroke {
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Works because Qt's key codes for letters and digits equal their upper-case Latin-1 codes: 'a'
// gives Key_A with the text "a", and '7' gives Key_7. No Shift is added for a capital letter.
Stroke typed(char character) {
    const QString text(QChar::fromLatin1(character));
    return {static_cast<Qt::Key>(text.toUpper().front().unicode()), text};
}
// Keypad digits share their key codes with the main row, so the modifier alone tells the two
// apart.
Stroke keypad(char digit) {
    return {static_cast<Qt::Key>(digit), QString(QChar::fromLatin1(digit)), Qt::KeypadModifier};
}
Stroke pasted(const QString& text) {
    return {Qt::Key(0), text};
}
const Stroke kBackspace{Qt::Key_Backspace, QStringLiteral("\b")};
const Stroke kHome{Qt::Key_Home, {}};
const Stroke kComma{Qt::Key_Comma, QStringLiteral(",")};
const Stroke kFullStop{Qt::Key_Period, QStringLiteral(".")};
// Shift with a main-row digit key types a character above "9" on the German keyboard.
const Stroke kShift3{Qt::Key_section, QStringLiteral("§"), Qt::ShiftModifier};
// The character "=" also sorts above "9", but here the key code is that of the character, not of
// the digit 0.
const Stroke kShift0{Qt::Key_Equal, QStringLiteral("="), Qt::ShiftModifier};

class SecondsFieldTest : public ::testing::Test {
protected:
    SecondsFieldTest() {
        game.form.showQuizScreen();
        field()->setFocus();
    }
    ~SecondsFieldTest() override { QLocale::setDefault(m_locale); }

    QLineEdit* field() const { return control<QLineEdit>(game.form, "txtSek"); }
    QScrollBar* spinner() const { return control<QScrollBar>(game.form, "VScroll1"); }

    // The spinner at value and the field showing it, the insertion point at the end.
    void showValue(int value) {
        // The text is set as well because a scroll bar that already holds the value signals no
        // change, which would leave old text standing. The assertion comes last to catch a value
        // outside the range and a text change that moved the spinner. It leaves only this helper,
        // not the calling test.
        spinner()->setValue(value);
        field()->setText(QString::number(value));
        ASSERT_EQ(spinner()->value(), value);
    }

    // Kept apart from release() so that a test can look at the field while the key is still down.
    void press(const Stroke& stroke) {
        QTest::sendKeyEvent(QTest::Press, field(), stroke.key, stroke.text, stroke.modifiers);
    }
    void release(const Stroke& stroke) {
        QTest::sendKeyEvent(QTest::Release, field(), stroke.key, stroke.text, stroke.modifiers);
    }
    void play(const Stroke& stroke) {
        if (stroke.key == 0) {
            field()->selectAll();
            // Inserting over the selection replaces it without any key event, so nothing that
            // depends on a key release takes part in the paste cases.
            field()->insert(stroke.text);
            return;
        }
        press(stroke);
        release(stroke);
    }

    void clickArrow(bool upper) {
        QScrollBar* bar = spinner();
        // Both points lie two pixels inside an end of the bar: at a height of 40 the lower one is
        // y = 37, where the last row is 39. The style must draw its arrows at the ends.
        const QPoint arrow(bar->width() / 2, upper ? 2 : bar->height() - 3);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow);
    }

    GameFixture game;

private:
    // Default construction copies the default locale in force at that moment, before the test body
    // can change it.
    QLocale m_locale;
};

struct TypingCase {
    const char* name;
    const char* locale;
    int spinnerBefore;
    std::vector<Stroke> strokes;
    QString text;
    int spinner;
};

// The field is rewritten when the spinner's value changes, and otherwise keeps what was typed. So
// "07" after 0 becomes "7", but "04" with the spinner at 4 stays. Likewise "3,5" rounds to 4 and
// turns into "4" when the spinner was at 9, yet stays "3,5" when it was already at 4. Text that
// gives no usable number leaves the field empty and the spinner as it was.
const std::vector<TypingCase> kTypingCases = {
    {"a letter ends showing the spinner's value", "de_DE", 4, {typed('a')}, "4", 4},
    {"07 after 0 is rewritten to 7", "de_DE", 0, {typed('7')}, "7", 7},
    {"digits typed after deleting set the spinner",
     "de_DE",
     4,
     {kBackspace, typed('1'), typed('2')},
     "12",
     12},
    {"a fifth character is refused", "de_DE", 1234, {typed('5')}, "1234", 1234},
    {"deleting all text empties the field", "de_DE", 4, {kBackspace}, "", 4},
    {"shift 3 types a character above 9 on a digit key", "de_DE", 4, {kShift3}, "", 4},
    {"shift 0 types = on a digit key", "de_DE", 4, {kShift0}, "", 4},
    {"a main-row 0 in front stays", "de_DE", 4, {kHome, typed('0')}, "04", 4},
    {"a keypad 0 in front is reset on its release", "de_DE", 4, {kHome, keypad('0')}, "4", 4},
    {"keypad digits set the spinner", "de_DE", 4, {kBackspace, keypad('1'), keypad('5')}, "15", 15},
    // The comma and full-stop keys reset the field on their release, so neither can be typed.
    {"a typed comma under German",
     "de_DE",
     4,
     {kBackspace, typed('2'), kComma, typed('5')},
     "25",
     25},
    {"a typed full stop under English",
     "en_US",
     4,
     {kBackspace, typed('2'), kFullStop, typed('5')},
     "25",
     25},
    {"a pasted 2,5 under German rounds to the even 2", "de_DE", 4, {pasted("2,5")}, "2", 2},
    {"a pasted 3,5 under German rounds to the even 4", "de_DE", 9, {pasted("3,5")}, "4", 4},
    {"a number rounding to the spinner's value stays as typed",
     "de_DE",
     4,
     {pasted("3,5")},
     "3,5",
     4},
    {"a pasted 2.5 under English rounds to 2", "en_US", 4, {pasted("2.5")}, "2", 2},
    {"a pasted 2.5 under German is no number", "de_DE", 4, {pasted("2.5")}, "", 4},
    {"a pasted 2,5 under English is no number", "en_US", 4, {pasted("2,5")}, "", 4},
    {"blanks around the number are ignored", "de_DE", 4, {pasted(" 7 ")}, "7", 7},
    {"-1 is refused by the spinner", "de_DE", 4, {pasted("-1")}, "", 4},
    {"10000 is refused by the spinner", "en_US", 4, {pasted("1e4")}, "", 4},
    {"9999 is the top", "de_DE", 4, {pasted("9999")}, "9999", 9999},
    {"a negative number rounding to 0 is 0", "de_DE", 4, {pasted("-0,4")}, "0", 0},
};

}  // namespace

// The tests that expect 4 without calling showValue() rest on this starting state.
TEST_F(SecondsFieldTest, StartsAtFourSeconds) {
    EXPECT_EQ(field()->text(), "4");
    EXPECT_EQ(spinner()->value(), 4);
}

TEST_F(SecondsFieldTest, Typing) {
    for (const TypingCase& c : kTypingCases) {
        // Set before any stroke is played, since it decides whether the comma or the full stop is
        // the decimal separator.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        showValue(c.spinnerBefore);
        for (const Stroke& stroke : c.strokes) {
            play(stroke);
        }
        EXPECT_EQ(field()->text(), c.text) << c.name;
        EXPECT_EQ(spinner()->value(), c.spinner) << c.name;
    }
}

// Checks the state between press and release, which the table of typing cases can't show because
// it compares only the end result.
TEST_F(SecondsFieldTest, LetterEmptiesTheFieldUntilItsKeyComesUp) {
    press(typed('x'));
    EXPECT_EQ(field()->text(), "");
    release(typed('x'));
    EXPECT_EQ(field()->text(), "4");
    EXPECT_EQ(spinner()->value(), 4);
}

// The release of Ctrl+A's letter resets the field to the text it already holds: the selection
// stays, so the digits typed next replace the old value, and the next snippet lasts as long.
TEST_F(SecondsFieldTest, SelectAllThenDigitsReplaceTheValue) {
    showValue(6);
    play({Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier});
    EXPECT_EQ(field()->selectedText(), "6");
    play(typed('1'));
    play(typed('0'));
    EXPECT_EQ(field()->text(), "10");
    EXPECT_EQ(spinner()->value(), 10);

    const std::string song = game.song("Lied.mp3", {.seconds = 30.0});
    // At 30 seconds the songs outlast the 10-second snippet, so the end of a song can't cut the
    // measured time short.
    game.writeIndex({song, song, song});
    const double before = game.clock.now;
    game.clickRechts();
    // The tolerance accepts 9 to 11 seconds, which still tells the new value from the old 6.
    EXPECT_NEAR(game.clock.now - before, 10.0, 1.0);
}

TEST_F(SecondsFieldTest, AutoRepeatedReleaseOfAHeldLetterDoesNotReset) {
    press(typed('x'));
    // Built by hand because release() has no way to set the auto-repeat flag, the last argument
    // here.
    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x", true);
    QCoreApplication::sendEvent(field(), &repeatedRelease);
    EXPECT_EQ(field()->text(), "");
}

TEST_F(SecondsFieldTest, DeleteKeyDeletesWithoutReset) {
    // On X11 the Delete key's text is DEL, which must not count as a typed character.
    field()->setCursorPosition(0);
    // With the insertion point in front of the "4", Delete has a character to remove; at the end
    // of the text it would have none.
    play({Qt::Key_Delete, QStringLiteral("\x7f")});
    EXPECT_EQ(field()->text(), "");
    EXPECT_EQ(spinner()->value(), 4);
}

TEST_F(SecondsFieldTest, SpinnerArrows) {
    struct ArrowCase {
        const char* name;
        int before;
        bool emptyFirst;
        bool upper;
        QString text;
        int value;
    };
    // At 0 and 9999 the click can't move the value, so nothing writes to the field and an emptied
    // one stays empty. From 4 the value does change to 5, and the text returns with it.
    const ArrowCase cases[] = {
        {"upper arrow raises", 4, false, true, "5", 5},
        {"lower arrow lowers", 4, false, false, "3", 3},
        {"upper arrow at 9999 changes nothing", 9999, false, true, "9999", 9999},
        {"lower arrow at 0 changes nothing", 0, false, false, "0", 0},
        {"an empty field stays empty at the top", 9999, true, true, "", 9999},
        {"an empty field stays empty at the bottom", 0, true, false, "", 0},
        {"an empty field shows the changed value", 4, true, true, "5", 5},
    };
    for (const ArrowCase& c : cases) {
        showValue(c.before);
        if (c.emptyFirst) {
            // Selecting first lets one Backspace clear a text of any length, such as "9999", while
            // the spinner keeps its value for the click.
            field()->selectAll();
            play(kBackspace);
            ASSERT_EQ(field()->text(), "");
        }
        clickArrow(c.upper);
        EXPECT_EQ(field()->text(), c.text) << c.name;
        EXPECT_EQ(spinner()->value(), c.value) << c.name;
    }
}
