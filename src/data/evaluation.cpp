// The positioning-accuracy evaluation of one channel after VDI/DGQ 3441, VDI 2617 or ISO 230-2.
//
// It runs after every reading of a measurement and for every channel of a file that is opened,
// so it reads each reading once, writes each result cell once (a value or empty) and gathers the
// characteristics over all positions on the way instead of reading the result columns back.
// The sums stay in extended precision and take their terms in the same order as ever, so the
// figures are the same to the last bit however the loops are arranged.
#include "data/kivscandaten.h"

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

// The results the evaluation computes per position; the other result columns stay empty.
using R = t_kivscandaten::Result;
constexpr int kProduced[] = {
    R::MeanPositive,
    R::MeanNegative,
    R::MeanAll,
    R::DeviationPositive,
    R::DeviationNegative,
    R::DeviationMean,
    R::ReversalSpan,
    R::PositionScatter,
    R::SystematicDeviation,
    R::ReversalBandHigh,
    R::ReversalBandLow,
    R::ScatterBandHigh,
    R::ScatterBandLow,
    R::SignedReversal,
    R::RepeatabilityPositive,
    R::RepeatabilityNegative,
    R::RepeatabilityBidirectional,
    R::PositiveHigh,
    R::PositiveLow,
    R::NegativeHigh,
    R::NegativeLow,
};

bool isProduced(int result) {
    return std::find(std::begin(kProduced), std::end(kProduced), result) != std::end(kProduced);
}

// What the readings of one position give; every result of the position follows from it.
struct Position {
    bool up = false, down = false; // readings in that direction
    double meanUp = 0.0, meanDown = 0.0, sUp = 0.0, sDown = 0.0;
    double meanAll = 0.0;       // of every reading of both directions
    double deviationMean = 0.0; // s̄
    double systematic = 0.0;    // x̄
    double halfWidth = 0.0;     // of the position scatter
    double signedReversal = 0.0, reversal = 0.0;
    double repeatability = 0.0; // bidirectional

    bool any() const { return up || down; }
    bool both() const { return up && down; }
};

// Sample deviation (divisor n − 1) from the sum of squared differences; 0 below two values.
double deviation(long double squares, int n) {
    return n >= 2 && squares > 0.0L ? static_cast<double>(std::sqrt(squares / (n - 1))) : 0.0;
}

// The position in `row` from its readings (`runs`: the positive and negative column of each
// cycle in turn); `up` and `down` hold room for a reading per cycle.
Position takePosition(const std::vector<const MeasuredValue*>& runs, int row, double h,
                      std::vector<double>& up, std::vector<double>& down) {
    // The valid readings of both directions in the order of the cycles. The two sums run side
    // by side: the floating-point unit works on one while the other waits for its previous
    // addition.
    int nu = 0, nd = 0;
    long double sumUp = 0.0L, sumDown = 0.0L;
    double all = 0.0; // every reading of the position, in the order they are taken
    for (size_t k = 0; k + 1 < runs.size(); k += 2) {
        const MeasuredValue& p = runs[k][row];
        const MeasuredValue& n = runs[k + 1][row];
        if (p.IsValid()) {
            up[static_cast<size_t>(nu++)] = p.value;
            sumUp += p.value;
            all += p.value;
        }
        if (n.IsValid()) {
            down[static_cast<size_t>(nd++)] = n.value;
            sumDown += n.value;
            all += n.value;
        }
    }
    Position position;
    if (nu + nd == 0) return position; // nothing measured here yet: every result stays empty

    // Squared differences from the means, both directions in one loop for the same reason.
    const long double meanUp = nu > 0 ? sumUp / nu : 0.0L;
    const long double meanDown = nd > 0 ? sumDown / nd : 0.0L;
    long double squaresUp = 0.0L, squaresDown = 0.0L;
    const int common = std::min(nu, nd);
    for (int k = 0; k < common; ++k) {
        const long double du = up[static_cast<size_t>(k)] - meanUp;
        const long double dd = down[static_cast<size_t>(k)] - meanDown;
        squaresUp += du * du;
        squaresDown += dd * dd;
    }
    for (int k = common; k < nu; ++k) {
        const long double du = up[static_cast<size_t>(k)] - meanUp;
        squaresUp += du * du;
    }
    for (int k = common; k < nd; ++k) {
        const long double dd = down[static_cast<size_t>(k)] - meanDown;
        squaresDown += dd * dd;
    }

    Position& p = position;
    p.up = nu > 0;
    p.down = nd > 0;
    p.meanUp = static_cast<double>(meanUp);
    p.meanDown = static_cast<double>(meanDown);
    p.sUp = deviation(squaresUp, nu);
    p.sDown = deviation(squaresDown, nd);
    p.meanAll = all * (1.0 / (nu + nd));
    // A direction without readings takes no part: its mean and deviation are unknown, not 0
    // (a unidirectional measurement must not come out halved).
    const bool both = p.both();
    p.deviationMean = both ? (p.sUp + p.sDown) / 2.0 : (p.up ? p.sUp : p.sDown);
    p.systematic = both ? (p.meanUp + p.meanDown) / 2.0 : (p.up ? p.meanUp : p.meanDown);
    p.halfWidth = h * p.deviationMean;
    p.signedReversal = p.meanUp - p.meanDown;
    p.reversal = std::fabs(p.signedReversal);
    p.repeatability =
        std::max(p.reversal + 2.0 * p.sUp + 2.0 * p.sDown, std::max(4.0 * p.sUp, 4.0 * p.sDown));
    return position;
}

// Positions are evaluated in blocks: first what the readings of each position give, then the
// results column by column. Writing a position's results straight away would touch 21 columns
// at once, and the columns of a long measurement lie 65520 bytes apart: the first-level cache
// keeps them all in the same few sets and loses what it just wrote on every row, which made the
// evaluation of 7280 positions several times slower. A block stays in that cache.
constexpr int kBlockRows = 64;

// One result column of a block: the value where `valid` holds, else an empty cell. Each value
// also goes into `statistics` when one is given: a loop of its own per column keeps that sum in
// a register of the floating-point unit, in the order of the positions.
struct NoStatistics {
    void take(double) {}
};

template <class Valid, class Value, class Statistics = NoStatistics>
void writeColumn(MeasuredValue* out, const Position* block, int rows, Valid valid, Value value,
                 Statistics&& statistics = NoStatistics{}) {
    for (int i = 0; i < rows; ++i) {
        const bool ok = valid(block[i]);
        const double v = ok ? value(block[i]) : 0.0;
        out[i].value = v;
        out[i].flags = ok ? MeasuredValue::ValidBit | MeasuredValue::StoredBit : 0;
        if (ok) statistics.take(v);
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

// Minimum, maximum and mean of the valid cells of one result column, taken as RunStatistics
// takes them: in the order of the positions, the first occurrence of an extreme kept, the sum
// in extended precision.
struct ColumnStatistics {
    long double sum = 0.0L;
    int count = 0;
    double minimum = 0.0, maximum = 0.0;
    void take(double v) {
        if (count == 0 || !(v >= minimum)) minimum = v;
        if (count == 0 || v > maximum) maximum = v;
        sum += v;
        ++count;
    }
    double mean() const { return count > 0 ? static_cast<double>(sum / count) : 0.0; }
};

} // namespace

void t_kivscandaten::Evaluate(int standard) {
    t_messwertmatrix& results = *results_;
    const int positions = std::min(Count(1), results.Rows());
    const int cycles = Count(2);
    const double h = scatterFactor(standard);

    // Column 0 the nominal positions. The cells the blocks below do not write — the results
    // no standard has, and rows beyond the positions — are cleared here.
    results.CopyColumn(*raw_, 0, 0);
    const MeasuredValue empty{};
    for (int c = 1; c < results.Columns(); ++c)
        results.Fill(c + 1, c + 1, empty, isProduced(100 + c) ? positions + 1 : 1, results.Rows());

    // The columns once, then plain indexing: this runs after every reading.
    std::vector<const MeasuredValue*> runs(static_cast<size_t>(2 * cycles));
    for (int k = 1; k <= cycles; ++k) {
        runs[static_cast<size_t>(2 * k - 2)] = raw_->ColumnValues(2 * k + 2);
        runs[static_cast<size_t>(2 * k - 1)] = raw_->ColumnValues(2 * k + 3);
    }
    std::vector<double> up(static_cast<size_t>(cycles)), down(static_cast<size_t>(cycles));

    ColumnStatistics reversal, scatter, signedReversal, repeatUp, repeatDown, repeat, systematic;
    Extremes band, accuracy, means;
    std::array<Position, kBlockRows> block;

    for (int first = 0; first < positions; first += kBlockRows) {
        const int rows = std::min(kBlockRows, positions - first);
        for (int i = 0; i < rows; ++i) {
            const Position& p = block[static_cast<size_t>(i)] =
                takePosition(runs, first + i, h, up, down);
            if (!p.any()) continue;
            // P, A and E over the positions; a position without both directions counts with
            // the 0 its reversal cell holds.
            const double w = (2.0 * p.halfWidth + (p.both() ? p.reversal : 0.0)) * 0.5;
            band.take(p.systematic + w);
            band.take(p.systematic - w);
            if (p.up) {
                accuracy.take(p.meanUp + 2.0 * p.sUp);
                accuracy.take(p.meanUp - 2.0 * p.sUp);
            }
            if (p.down) {
                accuracy.take(p.meanDown + 2.0 * p.sDown);
                accuracy.take(p.meanDown - 2.0 * p.sDown);
            }
            if (p.up) means.take(p.meanUp);
            if (p.down) means.take(p.meanDown);
        }

        const Position* const b = block.data();
        auto out = [&](int result) { return results.ColumnValues(result - 100) + first; };
        const auto any = [](const Position& p) { return p.any(); };
        const auto hasUp = [](const Position& p) { return p.up; };
        const auto hasDown = [](const Position& p) { return p.down; };
        const auto both = [](const Position& p) { return p.both(); };
        // clang-format off
        writeColumn(out(MeanAll), b, rows, any, [](const Position& p) { return p.meanAll; });
        writeColumn(out(MeanPositive), b, rows, hasUp, [](const Position& p) { return p.meanUp; });
        writeColumn(out(DeviationPositive), b, rows, hasUp, [](const Position& p) { return p.sUp; });
        writeColumn(out(RepeatabilityPositive), b, rows, hasUp,
                    [](const Position& p) { return 4.0 * p.sUp; }, repeatUp);
        writeColumn(out(PositiveHigh), b, rows, hasUp,
                    [](const Position& p) { return p.meanUp + 2.0 * p.sUp; });
        writeColumn(out(PositiveLow), b, rows, hasUp,
                    [](const Position& p) { return p.meanUp - 2.0 * p.sUp; });
        writeColumn(out(MeanNegative), b, rows, hasDown, [](const Position& p) { return p.meanDown; });
        writeColumn(out(DeviationNegative), b, rows, hasDown, [](const Position& p) { return p.sDown; });
        writeColumn(out(RepeatabilityNegative), b, rows, hasDown,
                    [](const Position& p) { return 4.0 * p.sDown; }, repeatDown);
        writeColumn(out(NegativeHigh), b, rows, hasDown,
                    [](const Position& p) { return p.meanDown + 2.0 * p.sDown; });
        writeColumn(out(NegativeLow), b, rows, hasDown,
                    [](const Position& p) { return p.meanDown - 2.0 * p.sDown; });
        writeColumn(out(DeviationMean), b, rows, any, [](const Position& p) { return p.deviationMean; });
        writeColumn(out(SystematicDeviation), b, rows, any, [](const Position& p) { return p.systematic; }, systematic);
        writeColumn(out(PositionScatter), b, rows, any, [](const Position& p) { return 2.0 * p.halfWidth; }, scatter);
        writeColumn(out(SignedReversal), b, rows, both, [](const Position& p) { return p.signedReversal; }, signedReversal);
        writeColumn(out(ReversalSpan), b, rows, both, [](const Position& p) { return p.reversal; }, reversal);
        writeColumn(out(ReversalBandHigh), b, rows, both,
                    [](const Position& p) { return p.systematic + p.reversal / 2.0; });
        writeColumn(out(ReversalBandLow), b, rows, both,
                    [](const Position& p) { return p.systematic - p.reversal / 2.0; });
        writeColumn(out(ScatterBandHigh), b, rows, both,
                    [](const Position& p) { return p.systematic + p.reversal / 2.0 + p.halfWidth; });
        writeColumn(out(ScatterBandLow), b, rows, both,
                    [](const Position& p) { return p.systematic - p.reversal / 2.0 - p.halfWidth; });
        writeColumn(out(RepeatabilityBidirectional), b, rows, both,
                    [](const Position& p) { return p.repeatability; }, repeat);
        // clang-format on
    }

    ChannelScalars c;
    c.ReversalMin = reversal.minimum;
    c.ReversalMax = reversal.maximum;
    c.ReversalMean = reversal.mean();
    c.ScatterMin = scatter.minimum;
    c.ScatterMax = scatter.maximum;
    c.ScatterMean = scatter.mean();
    c.SignedReversalMin = signedReversal.minimum;
    c.SignedReversalMax = signedReversal.maximum;
    c.SignedReversalMean = signedReversal.mean();
    c.RepeatPosMax = repeatUp.maximum;
    c.RepeatPosMean = repeatUp.mean();
    c.RepeatNegMax = repeatDown.maximum;
    c.RepeatNegMean = repeatDown.mean();
    c.RepeatMean = repeat.mean();
    c.DeviationRange = std::fabs(systematic.maximum - systematic.minimum);
    c.Uncertainty = band.span();
    c.Accuracy = accuracy.span();
    c.SystematicError = means.span();
    c.MeanDeviationRange = c.DeviationRange;
    scalars_ = c;
}
