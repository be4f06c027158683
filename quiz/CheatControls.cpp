#include "CheatControls.h"

#include <exception>

#include <QEvent>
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

// An event filter rather than the buttons' pressed and released signals: those come from Space
// too, and QPushButton raises them for the left mouse button only. Any mouse button acts here,
// the keyboard never; the release reaches the pressed button through Qt's implicit mouse grab,
// wherever the pointer is by then.
CheatControls::CheatControls(FrmMain& form, RoundState& state, MessageBoxes& boxes)
    : m_form(form), m_state(state), m_boxes(boxes) {
    m_form.cmdRepeat()->installEventFilter(this);
    m_form.cmdSpeed()->installEventFilter(this);
}

bool CheatControls::eventFilter(QObject* watched, QEvent* event) {
    // A double click arrives as press, release, double click, release: its second press.
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!press && !release) {
        return false;
    }
    try {
        if (watched == m_form.cmdRepeat()) {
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
    // The buttons still see their events, so a left press shows the button held down.
    return false;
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
