/*
 * Replaces direction-steering characters in place, one unit for one, keeping the length.
 */
#include "DirectionControls.h"

namespace {

// Surrogate halves match none of these ranges, so pairs stay intact.
bool steersDirection(char16_t unit) {
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069) ||
           unit == 0x200E || unit == 0x200F || unit == 0x061C;
}

}  // namespace

QString withDirectionControlsShown(QString text) {
    for (QChar& character : text) {
        if (steersDirection(character.unicode())) {
            character = QChar::ReplacementCharacter;
        }
    }
    return text;
}
