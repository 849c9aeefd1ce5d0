#pragma once
#include <string>

// The units a reading can be shown in. Readings are arc seconds everywhere inside the
// program; a display unit is only a conversion at the moment a number is shown or typed.
struct DisplayUnit {
    enum : int {
        ArcSeconds = 0,
        Microradian = 1,
        Milliradian = 2,
        Degrees = 3,
        DegreesMinutesSeconds = 4,
        MinutesSeconds = 5,
        Count = 6,
    };
};

// Arc seconds to `unit`; 1 for a unit outside the table (shown as arc seconds).
double DisplayFactor(int unit);

// A reading of `arcSeconds` as the operator sees it in `unit` with `decimals` decimals
// (program text, Windows-1252): "12.3''", "4.85µ", "-1° 0' 30.0''", "1' 15.0''".
std::string FormatReading(double arcSeconds, int unit, int decimals);
