/*
 * Paints a group box by hand: the etched border, then a strip of background over its top line,
 * then the caption on that strip. The order matters, since each step paints over the one before.
 */
#include "CaptionFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

CaptionFrame::CaptionFrame(QWidget* parent) : QGroupBox(parent) {}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // With a font 16 pixels high the border starts at y = 8, level with the caption's middle.
    const int lineTop = metrics.height() / 2;
    qDrawShadeRect(&painter, rect().adjusted(0, lineTop, 0, 0), palette(), true, 1, 0);

    if (title().isEmpty()) {
        return;
    }
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
    const int inset = metrics.averageCharWidth();
    const QRect caption = metrics.boundingRect(
        QRect(inset, 0, width() - 2 * inset, metrics.height()), flags, title());
    // The caption interrupts the line: a little of the background on either side of the text.
    painter.fillRect(caption.adjusted(-2, 0, 2, 0), palette().window());
    style()->drawItemText(&painter, caption, flags, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}
