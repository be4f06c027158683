#include "CheatControls.h"

#include <exception>

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>

#include "RoundState.h"

#include "app/FrmMain.h"
#include "app/MessageBoxes.h"
#include "player/MediaPlayer.h"

namespace {
constexpr double kNormalRate = 1.0;
constexpr double kDoubleRate = 2.0;
}  // namespace

// An event filter rather than the buttons' pressed and released signals: QPushButton raises
// those for the left mouse button only. Any mouse button acts here, and Space held on a focused
// button acts as a held mouse button; the release reaches the pressed button through Qt's
// implicit mouse grab, wherever the pointer is by then.
CheatControls::CheatControls(FrmMain& form, RoundState& state, MessageBoxes& boxes)
    : m_form(form), m_state(state), m_boxes(boxes) {
    m_form.cmdRepeat()->installEventFilter(this);
    m_form.cmdSpeed()->installEventFilter(this);
}

bool CheatControls::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // A double click arrives as press, release, double click, release: its second press.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            act(watched, true);
            break;
        case QEvent::MouseButtonRelease:
            act(watched, false);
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
                act(watched, press);
            }
            break;
        }
        case QEvent::FocusOut:
            // Tab away (or another window) while Space is held: the key's release goes elsewhere.
            if (m_heldBySpace == watched) {
                m_heldBySpace = nullptr;
                act(watched, false);
            }
            break;
        default:
            break;
    }
    // The buttons still see their events, so a press shows the button held down.
    return false;
}

void CheatControls::act(QObject* button, bool press) {
    try {
        if (button == m_form.cmdRepeat()) {
            press ? holdRepeat() : releaseRepeat();
        } else {
            press ? holdSpeed() : releaseSpeed();
        }
    } catch (const std::exception& failure) {
        // No exception may leave a Qt event handler; the player hears nothing, the form says why.
        m_boxes.show(&m_form, MessageBoxes::kWarning, QStringLiteral("TonLotto"),
                     QStringLiteral("Das Stück kann nicht weitergespielt werden.\r\n\r\nGrund: %1")
                         .arg(QString::fromUtf8(failure.what())));
    }
}

void CheatControls::holdRepeat() {
    m_state.mp1().play();
    m_state.setDown(true);
}

void CheatControls::releaseRepeat() {
    // Even a failing halt must not leave the snippet wait held.
    const auto release = qScopeGuard([this] { m_state.setDown(false); });
    m_state.mp1().halt();
}

void CheatControls::holdSpeed() {
    MediaPlayer& mp1 = m_state.mp1();
    mp1.setRate(kDoubleRate);
    // A clip that cannot play must not leave the snippet wait held by the raised rate.
    auto normalRate = qScopeGuard([&mp1] { mp1.setRate(kNormalRate); });
    mp1.play();
    normalRate.dismiss();
}

void CheatControls::releaseSpeed() {
    MediaPlayer& mp1 = m_state.mp1();
    mp1.setRate(kNormalRate);
    mp1.halt();
}
