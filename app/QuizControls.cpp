#include "QuizControls.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/KeyCodes.h"
#include "quiz/QuizInput.h"

QuizControls::QuizControls(const Controls& controls) : m_controls(controls) {
    connect(m_controls.cmdRechts, &QPushButton::clicked, this, [this] {
        if (m_input) {
            m_input->cmdRechtsClick();
        }
    });
    connect(m_controls.cmdRechts, &QPushButton::pressed, this, [this] {
        if (m_input) {
            m_input->cmdRechtsMouseDown();
        }
    });
    for (int k = 1; k <= 3; ++k) {
        QPushButton* answer = m_controls.cmd.at(static_cast<std::size_t>(k - 1));
        connect(answer, &QPushButton::clicked, this, [this, k] {
            if (m_input) {
                m_input->cmdClick(k);
            }
        });
        answer->installEventFilter(this);
    }
    connect(m_controls.cmdTipp, &QPushButton::clicked, this, [this] {
        if (m_input) {
            m_input->cmdTippClick();
        }
    });
    // toggled, not clicked: the program's own unticking raises the handler too.
    connect(m_controls.chkID3, &QCheckBox::toggled, this, [this] {
        if (m_input) {
            m_input->chkID3Click();
        }
    });
    // Both are raised only on a real change.
    connect(m_controls.VScroll1, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_input) {
            m_input->VScroll1Change(value);
        }
    });
    connect(m_controls.txtSek, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_input) {
            m_input->txtSekChange(text);
        }
    });
    m_controls.txtSek->installEventFilter(this);
    m_controls.cmdRepeat->installEventFilter(this);
    m_controls.cmdSpeed->installEventFilter(this);
}

bool QuizControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_controls.cmdRepeat || watched == m_controls.cmdSpeed) {
        return filterCheatButton(watched, event);
    }
    if (watched == m_controls.txtSek) {
        filterSecondsKey(event);
        return false;
    }
    // The second press of a double click on an answer button belongs to the click before it,
    // whatever round that answered: the button never goes down, so its release clicks nothing.
    return event->type() == QEvent::MouseButtonDblClick;
}

// The cheat buttons' mouse events rather than their pressed and released signals: QPushButton
// raises those for the left mouse button only. Any mouse button acts here, and Space held on a
// focused button acts as a held mouse button; the release reaches the pressed button through
// Qt's implicit mouse grab, wherever the pointer is by then.
bool QuizControls::filterCheatButton(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // A double click arrives as press, release, double click, release: its second press.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            reportCheat(watched, true);
            break;
        case QEvent::MouseButtonRelease:
            reportCheat(watched, false);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // A held key repeats its press and release; only the first press and the last
            // release act, once each.
            const auto& key = static_cast<const QKeyEvent&>(*event);
            if (key.key() != Qt::Key_Space || key.isAutoRepeat()) {
                break;
            }
            const bool press = event->type() == QEvent::KeyPress;
            if (press != (m_heldBySpace == watched)) {
                m_heldBySpace = press ? watched : nullptr;
                reportCheat(watched, press);
            }
            break;
        }
        case QEvent::FocusOut:
            // Tab away (or another window) while Space is held: the key's release goes elsewhere.
            if (m_heldBySpace == watched) {
                m_heldBySpace = nullptr;
                reportCheat(watched, false);
            }
            break;
        default:
            break;
    }
    // The buttons still see their events, so a press shows the button held down.
    return false;
}

void QuizControls::reportCheat(QObject* button, bool press) {
    if (!m_input) {
        return;
    }
    if (button == m_controls.cmdRepeat) {
        press ? m_input->cmdRepeatMouseDown() : m_input->cmdRepeatMouseUp();
    } else {
        press ? m_input->cmdSpeedMouseDown() : m_input->cmdSpeedMouseUp();
    }
}

void QuizControls::filterSecondsKey(QEvent* event) {
    if (!m_input) {
        return;
    }
    if (event->type() == QEvent::KeyPress) {
        m_input->txtSekKeyPress(static_cast<const QKeyEvent&>(*event).text());
    } else if (event->type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // A held key repeats its press only; the release counts once, when the key comes up.
        if (!key.isAutoRepeat()) {
            m_input->txtSekKeyUp(virtualKeyCode(key));
        }
    }
}

void QuizControls::reportTo(QuizInput* input) {
    m_input = input;
}
