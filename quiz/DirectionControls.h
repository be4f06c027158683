#pragma once

#include <QString>

// The text with every character that steers the direction of the text around it (the embedding,
// override and isolate controls U+202A to U+202E and U+2066 to U+2069, the marks U+200E, U+200F
// and U+061C) replaced by U+FFFD, which shows as a visible mark. A name or tag holding an
// override would otherwise show its letters reversed ("3pm.exe" as "exe.mp3"), and one caption
// could pass for another; with the marks shown, each reads in the order its characters stand.
QString withDirectionControlsShown(QString text);
