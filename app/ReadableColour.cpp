/*
 * Compares two colours by luminance and walks a text colour in small steps towards black or white
 * until the contrast is reached.
 */
#include "ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLeastContrast = 4.5;
constexpr int kShadeSteps = 255;

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](int a, int b) {
        // Rounds to the nearest level: 200 towards 0 at share 0.2 gives 160.
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return {channel(from.red(), to.red()), channel(from.green(), to.green()),
            channel(from.blue(), to.blue())};
}

}  // namespace

double contrastRatio(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background) {
    // Towards whichever end of the scale stands further from the background.
    const QColor end = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
                           ? QColor(Qt::black)
                           : QColor(Qt::white);
    // Step 0 tries the wanted colour itself. Yellow on white stops at step 133, as (122, 122, 0).
    for (int step = 0; step < kShadeSteps; ++step) {
        const QColor shade = mixed(wanted, end, static_cast<double>(step) / kShadeSteps);
        if (contrastRatio(shade, background) >= kLeastContrast) {
            return shade;
        }
    }
    // Black or white reaches at least about 4.58 on any opaque background, so this end always
    // meets kLeastContrast.
    return end;
}
