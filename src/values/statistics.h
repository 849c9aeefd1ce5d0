#pragma once
#include "values/measuredvalue.h"

#include <cmath>
#include <span>

// The statistics accumulator.
class t_statistics {
public:
    t_statistics() { Reset(); }
    virtual ~t_statistics() = default;

    // Count, indexes and all doubles 0 (decimals stay).
    void Reset();
    // range = |maximum − minimum| when maximum ≥ minimum, else 0; with decimals ≥ 0 mean and
    // deviation are rounded with RoundToDecimals(decimals, 0, ·).
    virtual void Finish();
    // Mean and deviation rounded with RoundToDecimals(decimals, direction, ·); decimals stored.
    void SetDecimals(int decimals, int direction);
    // Exchanges minimum and maximum (values and their indexes).
    void SwapExtremes();

    int minimumIndex = 0; // 1-based number of the item holding the minimum
    int maximumIndex = 0;
    int decimals = -1; // -1: no rounding
    int count = 0;     // items taken (32-bit, so that large collections cannot wrap it)
    double mean = 0.0;
    double deviation = 0.0; // sample deviation, divisor count − 1
    double minimum = 0.0;
    double maximum = 0.0;
    double range = 0.0;
};

// The algorithm of RunStatistics over any sequence: `visit(take)` must call take(value,
// number) for every item taken, in order, the same way each time it is called (it runs twice:
// sums, then squared differences). Resets the accumulator, ends with Finish; true when at
// least one item was taken.
template <class Visit> bool AccumulateStatistics(t_statistics& statistics, Visit visit) {
    statistics.Reset();
    long double sum = 0.0L;
    int count = 0;
    visit([&](double v, int number) {
        if (count == 0 || !(v >= statistics.minimum)) {
            statistics.minimum = v;
            statistics.minimumIndex = number;
        }
        if (count == 0 || v > statistics.maximum) {
            statistics.maximum = v;
            statistics.maximumIndex = number;
        }
        sum += v;
        ++count;
    });
    statistics.count = count;
    if (count > 0) {
        const long double mean = sum / count;
        statistics.mean = static_cast<double>(mean);
        if (count >= 2) {
            long double squares = 0.0L;
            visit([&](double v, int) {
                const long double d = v - mean;
                squares += d * d;
            });
            if (squares > 0.0L)
                statistics.deviation = static_cast<double>(std::sqrt(squares / (count - 1)));
        }
    }
    statistics.Finish();
    return count > 0;
}

// Resets the accumulator, then takes every cell first..last (1-based, clipped to the cells
// given) whose flags contain all bits of `required` (negative: ValidBit); mean, sample
// deviation, extremes with their first occurrence, then Finish. Sums in long double.
// True when at least one cell was taken; false (nothing done) when last < first or no
// accumulator is given.
bool RunStatistics(std::span<const MeasuredValue> cells, int first, int last,
                   t_statistics* statistics, int required = -1);
