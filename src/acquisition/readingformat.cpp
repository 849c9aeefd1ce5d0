/*
 * Turns readings kept in arc seconds into display text. Decimal units go through a factor and a
 * suffix; the sexagesimal units are split into degrees, minutes and seconds.
 */
#include "acquisition/readingformat.h"

#include "base/messagetext.h"
#include "base/numbertext.h"

#include <array>
#include <cmath>

namespace {

// One factor per DisplayUnit in enum order; the two sexagesimal units have 1.0 because
// FormatReading splits them instead of scaling.
constexpr std::array<double, DisplayUnit::Count> kFactors{
    1.0, 4.84813681109536, 0.0048481368110953596, 1.0 / 3600.0, 1.0, 1.0};
// Written after the number; the sexagesimal units carry their marks inside the text.
constexpr std::array<const char*, DisplayUnit::Count> kSuffixes{"''", "\xB5", "m", "\xB0", "", ""};

} // namespace

double DisplayFactor(int unit) {
    return unit >= 0 && unit < DisplayUnit::Count ? kFactors[static_cast<size_t>(unit)] : 1.0;
}

std::string FormatReading(double arcSeconds, int unit, int decimals) {
    if (unit != DisplayUnit::DegreesMinutesSeconds && unit != DisplayUnit::MinutesSeconds) {
        // A unit out of range is shown as arc seconds.
        const int u = unit >= 0 && unit < DisplayUnit::Count ? unit : DisplayUnit::ArcSeconds;
        return FormatNumber(decimals, arcSeconds * kFactors[static_cast<size_t>(u)]) +
               kSuffixes[static_cast<size_t>(u)];
    }
    // Rounded before splitting, so that 59.96'' at one decimal becomes a whole minute
    // instead of "60.0''".
    const double rounded = RoundToDecimals(decimals, 0, arcSeconds);
    // The sign is written once in front and the split works on the magnitude: -3630 becomes "-", 1
    // degree, 0 minutes and 30 seconds.
    const char* sign = rounded < 0 ? "-" : "";
    double rest = std::fabs(rounded);
    int degrees = 0;
    if (unit == DisplayUnit::DegreesMinutesSeconds) {
        degrees = static_cast<int>(std::floor(rest / 3600.0));
        rest -= degrees * 3600.0;
    }
    // Without degrees all whole minutes stay here: 3630 gives 60 minutes.
    const int minutes = static_cast<int>(std::floor(rest / 60.0));
    rest -= minutes * 60.0;
    const std::string seconds = FormatNumber(decimals, rest);
    if (unit == DisplayUnit::DegreesMinutesSeconds)
        return FormatString("%s%d%s\xB0 %d%s' %s%s''",
                            {sign, degrees, "", minutes, "", seconds, ""});
    return FormatString("%s%d%s' %s%s''", {sign, minutes, "", seconds, ""});
}
