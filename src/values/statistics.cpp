/*
 * Keeps the result fields of t_statistics and runs the shared accumulator over a span of
 * measured-value cells. Reset clears every result but leaves decimals, Finish derives range and
 * applies any rounding, and RunStatistics clips its 1-based bounds before handing a visitor to
 * AccumulateStatistics, which walks it twice.
 */
#include "values/statistics.h"

#include "base/numbertext.h"

#include <algorithm>
#include <cmath>
#include <utility>

void t_statistics::Reset() {
    minimumIndex = maximumIndex = 0;
    count = 0;
    mean = deviation = minimum = maximum = range = 0.0;
}

void t_statistics::Finish() {
    // Zero whenever maximum lies below minimum, as after SwapExtremes on unequal extremes.
    range = maximum >= minimum ? std::fabs(maximum - minimum) : 0.0;
    // The default decimals of -1 leaves mean and deviation unrounded.
    if (decimals >= 0) {
        mean = RoundToDecimals(decimals, 0, mean);
        deviation = RoundToDecimals(decimals, 0, deviation);
    }
}

void t_statistics::SetDecimals(int newDecimals, int direction) {
    mean = RoundToDecimals(newDecimals, direction, mean);
    deviation = RoundToDecimals(newDecimals, direction, deviation);
    // Stored after rounding, so later Finish calls round to the new count.
    decimals = newDecimals;
}

void t_statistics::SwapExtremes() {
    std::swap(minimum, maximum);
    std::swap(minimumIndex, maximumIndex);
}

bool RunStatistics(std::span<const MeasuredValue> cells, int first, int last,
                   t_statistics* statistics, int required) {
    if (last < first || !statistics) return false;
    // Bits above 8 in required are dropped by the cast.
    const std::uint8_t mask =
        required < 0 ? MeasuredValue::ValidBit : static_cast<std::uint8_t>(required);
    // Cell number i lives at cells[i - 1]; with 5 cells, 0..10 becomes 1..5.
    first = std::max(first, 1);
    last = std::min(last, static_cast<int>(cells.size()));
    return AccumulateStatistics(*statistics, [&](auto take) {
        for (int i = first; i <= last; ++i) {
            const MeasuredValue& cell = cells[static_cast<size_t>(i - 1)];
            if (cell.Matches(mask, 0)) take(cell.value, i);
        }
    });
}
