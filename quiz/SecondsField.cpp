#include "SecondsField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

#include "app/FrmMain.h"
#include "quiz/KeyCodes.h"
#include "quiz/NumberText.h"

namespace {

// Codes up to the digit 9 pass: control characters, the blank, "!" to "/" and the digits.
constexpr int kHighestPassingCode = 57;

// Keys that type no character count as none: Delete gives DEL on X11, and types nothing on the
// classic desktop.
bool typesCharacterAbove9(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar typed = text.front();
    return typed.unicode() > kHighestPassingCode && typed.isPrint();
}

}  // namespace

SecondsField::SecondsField(FrmMain& form) : m_form(form) {
    // Both signals fire only on a real change, so the cascade between the two ends: a field
    // rewritten to the spinner's value reads as that value and changes nothing more.
    connect(m_form.VScroll1(), &QScrollBar::valueChanged, this, &SecondsField::spinnerChanged);
    connect(m_form.txtSek(), &QLineEdit::textChanged, this, &SecondsField::textChanged);
    m_form.txtSek()->installEventFilter(this);
}

bool SecondsField::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The reset comes first; the field then inserts the character as usual.
        if (typesCharacterAbove9(static_cast<const QKeyEvent&>(*event))) {
            showSpinnerValue();
        }
    } else if (event->type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // A held key repeats its press only; the release counts once, when the key comes up.
        if (!key.isAutoRepeat() && virtualKeyCode(key) > kHighestPassingCode) {
            showSpinnerValue();
        }
    }
    return false;
}

void SecondsField::spinnerChanged(int value) {
    m_form.txtSek()->setText(plainDecimal(value));
}

void SecondsField::textChanged(const QString& text) {
    QScrollBar& spinner = *m_form.VScroll1();
    const std::optional<double> number = readNumber(text);
    const double seconds = number ? roundHalfEven(*number) : 0.0;
    // The spinner's range lies inside the 16-bit range, so one test refuses both.
    if (!number || seconds < spinner.minimum() || seconds > spinner.maximum()) {
        m_form.txtSek()->clear();
        return;
    }
    spinner.setValue(static_cast<int>(seconds));
}

void SecondsField::showSpinnerValue() {
    // Rewriting the same text would still drop the selection and move the insertion point, so
    // a key typed over a selection (Ctrl+A, then digits) would land behind the old value.
    const QString value = plainDecimal(m_form.VScroll1()->value());
    if (m_form.txtSek()->text() != value) {
        m_form.txtSek()->setText(value);
    }
}
