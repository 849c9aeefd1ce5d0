// The positioning-accuracy evaluation of one channel after VDI/DGQ 3441, VDI 2617 or ISO 230-2.
#include "data/kivscandaten.h"

#include "values/statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Scatter half-width as a multiple of the mean standard deviation.
double scatterFactor(int standard) {
    switch (standard) {
    case t_kivscandaten::VDI3441:
        return 3.0;
    case t_kivscandaten::VDI2617:
        return 2.0;
    default:
        return 0.0;
    }
}

struct Extremes {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void take(double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    double span() const { return high >= low ? high - low : 0.0; }
};

// Mean and sample deviation (divisor n − 1, 0 below two values) of n values, summed in
// extended precision exactly as RunStatistics does.
struct MeanDeviation {
    double mean = 0.0, deviation = 0.0;
};

MeanDeviation meanAndDeviation(const double* values, int n) {
    MeanDeviation r;
    if (n <= 0) return r;
    long double sum = 0.0L;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    const long double mean = sum / n;
    r.mean = static_cast<double>(mean);
    if (n >= 2) {
        long double squares = 0.0L;
        for (int i = 0; i < n; ++i) {
            const long double d = values[i] - mean;
            squares += d * d;
        }
        if (squares > 0.0L) r.deviation = static_cast<double>(std::sqrt(squares / (n - 1)));
    }
    return r;
}

} // namespace

void t_kivscandaten::Evaluate(int standard) {
    t_messwertmatrix& results = *results_;
    const int positions = std::min(Count(1), results.Rows());
    const int cycles = Count(2);
    const double h = scatterFactor(standard);

    // Column 0 the nominal positions, every result cleared (value 0, invalid).
    results.CopyColumn(*raw_, 0, 0);
    const MeasuredValue empty{};
    results.Fill(2, results.Columns(), empty, 1, results.Rows());

    // The columns once, then plain indexing: this runs after every reading.
    std::vector<const MeasuredValue*> runs(static_cast<size_t>(2 * cycles));
    for (int k = 1; k <= cycles; ++k) {
        runs[static_cast<size_t>(2 * k - 2)] = raw_->ColumnValues(2 * k + 2);
        runs[static_cast<size_t>(2 * k - 1)] = raw_->ColumnValues(2 * k + 3);
    }
    std::array<MeasuredValue*, 33> column{};
    for (int c = 1; c < 33; ++c)
        column[static_cast<size_t>(c)] = results.ColumnValues(c);
    auto cell = [&](int result, int row) -> MeasuredValue& {
        return column[static_cast<size_t>(result - 100)][row];
    };
    std::vector<double> up(static_cast<size_t>(cycles)), down(static_cast<size_t>(cycles));

    for (int row = 0; row < positions; ++row) {
        int nu = 0, nd = 0;
        double all = 0.0; // every reading of the position, in the order they are taken
        for (int k = 0; k < cycles; ++k) {
            const MeasuredValue& p = runs[static_cast<size_t>(2 * k)][row];
            const MeasuredValue& n = runs[static_cast<size_t>(2 * k + 1)][row];
            if (p.IsValid()) {
                up[static_cast<size_t>(nu++)] = p.Value();
                all += p.Value();
            }
            if (n.IsValid()) {
                down[static_cast<size_t>(nd++)] = n.Value();
                all += n.Value();
            }
        }
        if (nu + nd == 0) continue; // nothing measured here yet: every result stays invalid
        cell(MeanAll, row).Store(all * (1.0 / (nu + nd)));
        const MeanDeviation su = meanAndDeviation(up.data(), nu);
        const MeanDeviation sd = meanAndDeviation(down.data(), nd);

        // A direction without readings takes no part: its mean and deviation are unknown,
        // not 0 (a unidirectional measurement must not come out halved).
        const double meanUp = su.mean, meanDown = sd.mean;
        const double sUp = su.deviation, sDown = sd.deviation;
        if (nu > 0) {
            cell(MeanPositive, row).Store(meanUp);
            cell(DeviationPositive, row).Store(sUp);
            cell(RepeatabilityPositive, row).Store(4.0 * sUp);
            cell(PositiveHigh, row).Store(meanUp + 2.0 * sUp);
            cell(PositiveLow, row).Store(meanUp - 2.0 * sUp);
        }
        if (nd > 0) {
            cell(MeanNegative, row).Store(meanDown);
            cell(DeviationNegative, row).Store(sDown);
            cell(RepeatabilityNegative, row).Store(4.0 * sDown);
            cell(NegativeHigh, row).Store(meanDown + 2.0 * sDown);
            cell(NegativeLow, row).Store(meanDown - 2.0 * sDown);
        }
        const bool both = nu > 0 && nd > 0;
        const double sMean = both ? (sUp + sDown) / 2.0 : (nu > 0 ? sUp : sDown);
        const double q = both ? (meanUp + meanDown) / 2.0 : (nu > 0 ? meanUp : meanDown);
        const double halfWidth = h * sMean;
        cell(DeviationMean, row).Store(sMean);
        cell(SystematicDeviation, row).Store(q);
        cell(PositionScatter, row).Store(2.0 * halfWidth);
        if (!both) continue;

        const double signedReversal = meanUp - meanDown;
        const double reversal = std::fabs(signedReversal);
        const double r = reversal / 2.0;
        cell(SignedReversal, row).Store(signedReversal);
        cell(ReversalSpan, row).Store(reversal);
        cell(ReversalBandHigh, row).Store(q + r);
        cell(ReversalBandLow, row).Store(q - r);
        cell(ScatterBandHigh, row).Store(q + r + halfWidth);
        cell(ScatterBandLow, row).Store(q - r - halfWidth);
        cell(RepeatabilityBidirectional, row)
            .Store(std::max(reversal + 2.0 * sUp + 2.0 * sDown, std::max(4.0 * sUp, 4.0 * sDown)));
    }

    // Characteristics over all positions, from the valid cells only.
    auto statistics = [&](int result) {
        t_statistics s;
        RunStatistics(
            std::span<const MeasuredValue>(ResultColumn(result), static_cast<size_t>(positions)), 1,
            positions, &s);
        return s;
    };
    ChannelScalars c;
    auto spread = [&](int result, double* minimum, double* maximum, double* mean) {
        const t_statistics s = statistics(result);
        if (minimum) *minimum = s.minimum;
        if (maximum) *maximum = s.maximum;
        if (mean) *mean = s.mean;
    };
    spread(ReversalSpan, &c.ReversalMin, &c.ReversalMax, &c.ReversalMean);
    spread(PositionScatter, &c.ScatterMin, &c.ScatterMax, &c.ScatterMean);
    spread(SignedReversal, &c.SignedReversalMin, &c.SignedReversalMax, &c.SignedReversalMean);
    spread(RepeatabilityPositive, nullptr, &c.RepeatPosMax, &c.RepeatPosMean);
    spread(RepeatabilityNegative, nullptr, &c.RepeatNegMax, &c.RepeatNegMean);
    spread(RepeatabilityBidirectional, nullptr, nullptr, &c.RepeatMean);
    const t_statistics deviation = statistics(SystematicDeviation);
    c.DeviationRange = std::fabs(deviation.maximum - deviation.minimum);

    // P, A and E over the measured positions; a position without a reading has no numbers.
    Extremes band, accuracy, systematic;
    for (int row = 0; row < positions; ++row) {
        const MeasuredValue& q = cell(SystematicDeviation, row);
        if (!q.IsValid()) continue;
        const double w =
            (cell(PositionScatter, row).Value() + cell(ReversalSpan, row).Value()) * 0.5;
        band.take(q.Value() + w);
        band.take(q.Value() - w);
        for (int result : {PositiveHigh, PositiveLow, NegativeHigh, NegativeLow})
            if (cell(result, row).IsValid()) accuracy.take(cell(result, row).Value());
        for (int result : {MeanPositive, MeanNegative})
            if (cell(result, row).IsValid()) systematic.take(cell(result, row).Value());
    }
    c.Uncertainty = band.span();
    c.Accuracy = accuracy.span();
    c.SystematicError = systematic.span();
    c.MeanDeviationRange = c.DeviationRange;
    scalars_ = c;
}
