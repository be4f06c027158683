#pragma once

#include <optional>

#include <QString>

// Text to numbers as the classic runtime read them: under the system's number format, blanks
// around the number ignored. Tests set the format with QLocale::setDefault.
std::optional<double> readNumber(const QString& text);

// A number rounded to a whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// A whole number as plain decimal text: "-1", "0", "17".
QString plainDecimal(double wholeNumber);
