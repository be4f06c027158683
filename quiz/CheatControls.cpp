#include "CheatControls.h"

#include <exception>
#include <new>

#include <QScopeGuard>

#include "QuizView.h"
#include "RoundState.h"

#include "player/MediaPlayer.h"

namespace {
constexpr double kNormalRate = 1.0;
constexpr double kDoubleRate = 2.0;
}  // namespace

CheatControls::CheatControls(QuizView& view, RoundState& state) : m_view(view), m_state(state) {}

void CheatControls::cmdRepeatMouseDown() {
    tellFailureOf(&CheatControls::holdRepeat);
}

void CheatControls::cmdRepeatMouseUp() {
    tellFailureOf(&CheatControls::releaseRepeat);
}

void CheatControls::cmdSpeedMouseDown() {
    tellFailureOf(&CheatControls::holdSpeed);
}

void CheatControls::cmdSpeedMouseUp() {
    tellFailureOf(&CheatControls::releaseSpeed);
}

void CheatControls::tellFailureOf(void (CheatControls::*step)()) {
    try {
        (this->*step)();
    } catch (const std::bad_alloc&) {
        // Out of memory is no failure of the step: the game ends (Game).
        throw;
    } catch (const std::exception& failure) {
        // No exception may leave a window's event handler; the player hears nothing, the box
        // says why.
        m_view.showBox(
            BoxStyle::Warning, QStringLiteral("TonLotto"),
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
