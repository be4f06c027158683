#include "SpinnerScrollBar.h"

#include <QMouseEvent>

SpinnerScrollBar::SpinnerScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    // The larger value at the top, for drawing and dragging; Up and the wheel turned up raise it
    // (a plain scroll bar has them the other way round).
    setInvertedAppearance(true);
    setInvertedControls(false);
    connect(this, &QAbstractSlider::actionTriggered, this, &SpinnerScrollBar::mirrorMouseStep);
}

void SpinnerScrollBar::mousePressEvent(QMouseEvent* event) {
    m_mouseHeld = true;
    QScrollBar::mousePressEvent(event);
}

void SpinnerScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    m_mouseHeld = false;
}

void SpinnerScrollBar::mirrorMouseStep(int action) {
    if (!m_mouseHeld) {
        return;
    }
    // Qt steps the upper arrow and trough towards the smaller value; with the larger value on
    // top they must go the other way. The value itself is not yet changed at this point.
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
        default:
            break;
    }
}
