/*
 * Doubles ampersands for captions and halves them again: "A & B" becomes "A && B".
 */
#include "LiteralCaption.h"

QString literalCaption(const QString& text) {
    QString caption = text;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString captionText(const QString& caption) {
    QString text = caption;
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}
