/*
 * Paints the button in two passes: the style draws it without a caption, then the caption goes on
 * top with word wrap.
 */
#include "WrappingButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

WrappingButton::WrappingButton(QWidget* parent) : QPushButton(parent) {}

void WrappingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Saved before the option's text is cleared, or the second pass would have nothing to draw.
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);  // bevel and focus frame

    int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) {
        flags |= Qt::TextHideMnemonic;
    }
    QRect textRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // A pressed or checked button's caption moves by the style's shift, so that it follows the
    // bevel.
    if (option.state & (QStyle::State_On | QStyle::State_Sunken)) {
        textRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    painter.drawItemText(textRect, flags, option.palette, isEnabled(), caption,
                         QPalette::ButtonText);
}
