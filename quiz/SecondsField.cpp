#include "SecondsField.h"

#include <optional>

#include "NumberText.h"
#include "QuizView.h"

namespace {

// Codes up to the digit 9 pass: control characters, the blank, "!" to "/" and the digits.
constexpr int kHighestPassingCode = 57;

// Keys that type no character count as none: Delete gives DEL on X11, and types nothing on the
// classic desktop.
bool typesCharacterAbove9(const QString& typed) {
    if (typed.isEmpty()) {
        return false;
    }
    const QChar first = typed.front();
    return first.unicode() > kHighestPassingCode && first.isPrint();
}

}  // namespace

SecondsField::SecondsField(QuizView& view) : m_view(view) {}

void SecondsField::txtSekKeyPress(const QString& typed) {
    // The reset comes first; the field then inserts the character as usual.
    if (typesCharacterAbove9(typed)) {
        showSpinnerValue();
    }
}

void SecondsField::txtSekKeyUp(int keyCode) {
    if (keyCode > kHighestPassingCode) {
        showSpinnerValue();
    }
}

// Both changes are raised only on a real change, so the cascade between the two ends: a field
// rewritten to the spinner's value reads as that value and changes nothing more.
void SecondsField::VScroll1Change(int value) {
    m_view.setTypedSeconds(plainDecimal(value));
}

void SecondsField::txtSekChange(const QString& text) {
    const std::optional<double> number = readNumber(text);
    const double seconds = number ? roundHalfEven(*number) : 0.0;
    // The range lies inside the 16-bit range, so one test refuses both.
    if (!number || seconds < kShortestSnippetSeconds || seconds > kLongestSnippetSeconds) {
        m_view.setTypedSeconds(QString());
        return;
    }
    m_view.setChosenSeconds(static_cast<int>(seconds));
}

void SecondsField::showSpinnerValue() {
    // Rewriting the same text would still drop the selection and move the insertion point, so
    // a key typed over a selection (Ctrl+A, then digits) would land behind the old value.
    const QString value = plainDecimal(m_view.chosenSeconds());
    if (m_view.typedSeconds() != value) {
        m_view.setTypedSeconds(value);
    }
}

double snippetSeconds(const QuizView& view) {
    // The field may be empty or hold no number (typing can leave it so): the spinner holds the
    // last length that was set.
    if (const std::optional<double> seconds = readNumber(view.typedSeconds())) {
        return roundHalfEven(*seconds);
    }
    return view.chosenSeconds();
}
