/*
 * Reads numbers under the default locale but writes them without it, so written text has no digit
 * grouping.
 */
#include "NumberText.h"

#include <cmath>

#include <QLocale>

std::optional<double> readNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // Infinity and NaN count as no number, so callers never round one.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double roundHalfEven(double value) {
    return std::nearbyint(value);  // the default rounding mode rounds halves to even
}

QString plainDecimal(double wholeNumber) {
    if (wholeNumber == 0.0) {
        wholeNumber = 0.0;  // never "-0"
    }
    return QString::number(wholeNumber, 'f', 0);
}
