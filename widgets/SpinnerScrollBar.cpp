#include "SpinnerScrollBar.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimerEvent>

SpinnerScrollBar::SpinnerScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    // The larger value at the top, for drawing and dragging; Up and the wheel turned up raise it
    // (a plain scroll bar has them the other way round).
    setInvertedAppearance(true);
    setInvertedControls(false);
    connect(this, &QAbstractSlider::actionTriggered, this, &SpinnerScrollBar::mirrorStep);
}

// No held-button state of our own: a press whose release goes to a popup would leave it stale,
// and then the keyboard's steps would be turned round too.
void SpinnerScrollBar::mousePressEvent(QMouseEvent* event) {
    const QScopedValueRollback mirror(m_mirrorSteps, true);
    QScrollBar::mousePressEvent(event);
}

// A held arrow or trough repeats its step from the slider's timer.
void SpinnerScrollBar::timerEvent(QTimerEvent* event) {
    const QScopedValueRollback mirror(m_mirrorSteps, true);
    QScrollBar::timerEvent(event);
}

void SpinnerScrollBar::contextMenuEvent(QContextMenuEvent* event) {
    const QScopedValueRollback mirror(m_mirrorSteps, true);
    QScrollBar::contextMenuEvent(event);
}

void SpinnerScrollBar::mirrorStep(int action) {
    if (!m_mirrorSteps) {
        return;
    }
    // The value itself is not yet changed at this point.
    switch (action) {
        case SliderSingleStepSub:
            setSliderPosition(value() + singleStep());
            break;
        case SliderSingleStepAdd:
            setSliderPosition(value() - singleStep());
            break;
        case SliderPageStepSub:
            setSliderPosition(value() + pageStep());
            break;
        case SliderPageStepAdd:
            setSliderPosition(value() - pageStep());
            break;
        case SliderToMinimum:
            setSliderPosition(maximum());
            break;
        case SliderToMaximum:
            setSliderPosition(minimum());
            break;
        default:
            break;
    }
}
