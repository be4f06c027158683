#pragma once

#include <QColor>

// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

// The colour a text asks for, or, where that does not read on the background at WCAG AA
// (4.5 : 1), the nearest shade of it that does: darker on a light background, lighter on a dark
// one. So a named colour stays as it is wherever it reads, whatever colour scheme the desktop
// has.
QColor readableOn(const QColor& wanted, const QColor& background);
