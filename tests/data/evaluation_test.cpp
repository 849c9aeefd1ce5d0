#include "support/channelfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using R = t_kivscandaten;

// A channel with the given readings: readings[position][cycle] = {positive, negative}; NAN
// stands for a reading not taken.
struct Reading {
    double up, down;
};

t_kivscandaten& fill(t_kivscandaten& channel, const std::vector<std::vector<Reading>>& readings,
                     bool bidirectional = true) {
    const int positions = static_cast<int>(readings.size());
    const int cycles = static_cast<int>(readings[0].size());
    const t_kivvorlage t = ChannelTemplate(positions, cycles).Unidirectional(!bidirectional);
    channel.Configure(&t, 0);
    for (int p = 0; p < positions; ++p)
        for (int k = 1; k <= cycles; ++k) {
            const Reading& r = readings[static_cast<size_t>(p)][static_cast<size_t>(k - 1)];
            if (!std::isnan(r.up)) channel.CycleColumn(k, 0)[p].Store(r.up);
            if (!std::isnan(r.down)) channel.CycleColumn(k, 1)[p].Store(r.down);
        }
    return channel;
}

const MeasuredValue& result(const t_kivscandaten& c, int number, int position = 1) {
    return c.ResultColumn(number)[position - 1];
}

TEST(Evaluate, TwoCyclesUnderTheThreeStandards) {
    t_kivscandaten c;
    fill(c, {{{10, 4}, {12, 6}}});
    const double r2 = std::sqrt(2.0);
    const std::map<int, double> common = {
        {R::MeanPositive, 11},
        {R::MeanNegative, 5},
        {R::MeanAll, 8},
        {R::DeviationPositive, r2},
        {R::DeviationNegative, r2},
        {R::DeviationMean, r2},
        {R::ReversalSpan, 6},
        {R::SystematicDeviation, 8},
        {R::ReversalBandHigh, 11},
        {R::ReversalBandLow, 5},
        {R::SignedReversal, 6},
        {R::RepeatabilityPositive, 4 * r2},
        {R::RepeatabilityNegative, 4 * r2},
        {R::RepeatabilityBidirectional, 6 + 4 * r2},
        {R::PositiveHigh, 11 + 2 * r2},
        {R::PositiveLow, 11 - 2 * r2},
        {R::NegativeHigh, 5 + 2 * r2},
        {R::NegativeLow, 5 - 2 * r2},
    };
    const struct {
        int standard;
        double scatter;
    } standards[] = {{R::VDI3441, 6 * r2}, {R::VDI2617, 4 * r2}, {R::ISO230_2, 0}};
    for (const auto& s : standards) {
        c.Evaluate(s.standard);
        for (const auto& [number, value] : common) {
            EXPECT_TRUE(result(c, number).IsValid()) << number;
            EXPECT_NEAR(result(c, number).Value(), value, 1e-12) << s.standard << ": " << number;
        }
        EXPECT_NEAR(result(c, R::PositionScatter).Value(), s.scatter, 1e-12);
        EXPECT_NEAR(result(c, R::ScatterBandHigh).Value(), 8 + 3 + s.scatter / 2, 1e-12);
        EXPECT_NEAR(result(c, R::ScatterBandLow).Value(), 8 - 3 - s.scatter / 2, 1e-12);
        for (int never : {114, 116, 120, 125, 132}) // numbers no result has
            EXPECT_FALSE(result(c, never).IsValid()) << never;
    }
}

TEST(Evaluate, OneCycleHasNoScatter) {
    t_kivscandaten c;
    fill(c, {{{3, 1}}, {{5, 2}}});
    c.Evaluate(R::VDI3441);
    EXPECT_FALSE(c.HasScatter());
    for (int number : {R::DeviationPositive, R::DeviationNegative, R::DeviationMean,
                       R::PositionScatter, R::RepeatabilityPositive, R::RepeatabilityNegative})
        EXPECT_EQ(result(c, number, 2).Value(), 0.0) << number;
    EXPECT_EQ(result(c, R::RepeatabilityBidirectional, 2).Value(),
              result(c, R::ReversalSpan, 2).Value());
    EXPECT_EQ(result(c, R::ReversalSpan, 2).Value(), 3.0);
}

// The characteristics over several positions, worked out by hand.
TEST(Evaluate, CharacteristicsOverThePositions) {
    t_kivscandaten c;
    // position 1: up 1, 3 (mean 2, s √2); down 0, 0 (mean 0, s 0)
    // position 2: up 4, 4 (mean 4, s 0);  down 5, 7 (mean 6, s √2)
    fill(c, {{{1, 0}, {3, 0}}, {{4, 5}, {4, 7}}});
    c.Evaluate(R::VDI3441);
    const double r2 = std::sqrt(2.0);
    const ChannelScalars& s = c.Scalars();
    EXPECT_EQ(s.ReversalMin, 2.0);
    EXPECT_EQ(s.ReversalMax, 2.0);
    EXPECT_EQ(s.SignedReversalMin, -2.0);
    EXPECT_EQ(s.SignedReversalMax, 2.0);
    EXPECT_EQ(s.SignedReversalMean, 0.0);
    EXPECT_NEAR(s.ScatterMax, 6 * r2 / 2, 1e-12); // 6 s̄ with s̄ = √2 / 2
    EXPECT_EQ(s.DeviationRange, 4.0);             // 109: 1 and 5
    EXPECT_EQ(s.MeanDeviationRange, 4.0);
    // P: w = (108 + 107) / 2 = (3√2 + 2) / 2 at both positions
    const double w = (3 * r2 + 2) / 2;
    EXPECT_NEAR(s.Uncertainty, (5 + w) - (1 - w), 1e-12);
    // A: 121..124 = 2 ± 2√2, 0 ± 0, 4 ± 0, 6 ± 2√2
    EXPECT_NEAR(s.Accuracy, (6 + 2 * r2) - (2 - 2 * r2), 1e-12);
    EXPECT_EQ(s.SystematicError, 6.0); // 101/102 between 0 and 6
    EXPECT_NEAR(s.RepeatPosMax, 4 * r2, 1e-12);
    EXPECT_NEAR(s.RepeatPosMean, 2 * r2, 1e-12);
    EXPECT_NEAR(s.RepeatMean, (std::max(2 + 2 * r2, 4 * r2) * 2) / 2, 1e-12);
}

TEST(Evaluate, SwitchingTheStandardKeepsTheMeans) {
    t_kivscandaten c;
    fill(c, {{{10, 4}, {12, 6}, {11, 5}}, {{1, 2}, {3, 2}, {2, 2}}});
    c.Evaluate(R::VDI3441);
    std::map<int, double> before;
    for (int number :
         {R::MeanPositive, R::MeanNegative, R::MeanAll, R::DeviationPositive, R::DeviationNegative,
          R::DeviationMean, R::ReversalSpan, R::SystematicDeviation})
        before[number] = result(c, number, 2).Value();
    c.Evaluate(R::ISO230_2);
    for (const auto& [number, value] : before)
        EXPECT_EQ(result(c, number, 2).Value(), value) << number;
    EXPECT_EQ(result(c, R::PositionScatter, 2).Value(), 0.0);
    EXPECT_EQ(result(c, R::ScatterBandHigh, 2).Value(), result(c, R::ReversalBandHigh, 2).Value());
    EXPECT_EQ(result(c, R::ScatterBandLow, 2).Value(), result(c, R::ReversalBandLow, 2).Value());
}

// A direction without readings has no mean: the systematic deviation is the mean of the
// direction that was measured, not half of it.
TEST(Evaluate, OneDirectionOnly) {
    t_kivscandaten c;
    fill(c, {{{4, NAN}, {6, NAN}}, {{8, NAN}, {10, NAN}}}, false);
    c.Evaluate(R::VDI3441);
    for (int p : {1, 2}) {
        EXPECT_TRUE(result(c, R::MeanPositive, p).IsValid());
        EXPECT_TRUE(result(c, R::MeanAll, p).IsValid());
        EXPECT_FALSE(result(c, R::MeanNegative, p).IsValid());
        EXPECT_FALSE(result(c, R::DeviationNegative, p).IsValid());
        for (int both :
             {R::ReversalSpan, R::ReversalBandHigh, R::ReversalBandLow, R::ScatterBandHigh,
              R::ScatterBandLow, R::SignedReversal, R::RepeatabilityBidirectional})
            EXPECT_FALSE(result(c, both, p).IsValid()) << both;
    }
    EXPECT_EQ(result(c, R::SystematicDeviation, 1).Value(), 5.0);
    EXPECT_EQ(result(c, R::SystematicDeviation, 2).Value(), 9.0);
    EXPECT_NEAR(result(c, R::DeviationMean, 1).Value(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(result(c, R::PositionScatter, 1).Value(), 6 * std::sqrt(2.0), 1e-12); // 6 s↑
    const ChannelScalars& s = c.Scalars();
    EXPECT_EQ(s.DeviationRange, 4.0);
    EXPECT_EQ(s.SystematicError, 4.0); // the means 5 and 9, no zeros of the missing direction
    EXPECT_NEAR(s.Accuracy, (9 + 2 * std::sqrt(2.0)) - (5 - 2 * std::sqrt(2.0)), 1e-12);
    EXPECT_NEAR(s.Uncertainty, 4 + 6 * std::sqrt(2.0), 1e-12);
}

TEST(Evaluate, PositionsNotYetMeasuredStayInvalid) {
    t_kivscandaten c;
    fill(c, {{{1, 2}}, {{NAN, NAN}}, {{3, 3}}});
    c.Evaluate(R::VDI2617);
    for (int number = R::FirstResult; number <= R::LastResult; ++number)
        EXPECT_FALSE(result(c, number, 2).IsValid()) << number;
    EXPECT_EQ(c.Scalars().DeviationRange, 1.5); // 1.5 and 3; the empty position has none
    EXPECT_EQ(result(c, R::MeanPositive, 2).Value(), 0.0);
}

// --- accuracy on readings built to be hard for sums in double precision ------------------------

struct HardCase {
    const char* name;
    int positions, cycles;
    double offset, scatter; // seconds of arc
    int standard;
    bool gaps; // readings missing here and there, a direction or a whole position now and then
};

// Readings far from 0 whose differences are tiny: a systematic curve, a reversal of 0.5″ and
// noise of `scatter` on a common offset. Deterministic: the engine's numbers are fixed by the
// standard, and the noise is made from them directly.
void fillHard(t_kivscandaten& channel, const HardCase& c) {
    channel.Raw().SetSize(2 * c.cycles + 4, c.positions, false);
    channel.Configure(nullptr, 0);
    std::mt19937 random(7);
    auto noise = [&] { return (random() / 4294967296.0 - 0.5) * c.scatter; };
    for (int p = 0; p < c.positions; ++p) {
        channel.Raw().Cell(0, p)->Store(p * 360.0 / c.positions);
        const double curve = 3.0 * std::sin(p * 0.01);
        for (int k = 1; k <= c.cycles; ++k)
            for (int direction : {0, 1}) {
                const double reading = c.offset + curve + (direction ? -0.25 : 0.25) + noise();
                const bool missing = c.gaps && ((p * 40 + k * 2 + direction) % 7 == 0 ||
                                                (direction == 1 && p % 13 == 0) || p % 29 == 0);
                if (!missing) channel.CycleColumn(k, direction)[p].Store(reading);
            }
    }
}

// The evaluation written out plainly in extended precision, from the channel's valid readings.
struct Reference {
    std::vector<std::map<int, long double>> rows; // the valid results of each position
    std::map<std::string, long double> scalars;
};

Reference extendedEvaluation(const t_kivscandaten& channel, int standard) {
    const long double h = standard == 1 ? 3 : standard == 2 ? 2 : 0;
    Reference ref;
    struct Spread {
        long double low = INFINITY, high = -INFINITY, sum = 0;
        int n = 0;
        void take(long double v) {
            low = std::min(low, v);
            high = std::max(high, v);
            sum += v;
            ++n;
        }
    };
    std::map<int, Spread> spreads;
    Spread band, accuracy, means;
    for (int p = 0; p < channel.Count(1); ++p) {
        std::vector<long double> run[2];
        for (int k = 1; k <= channel.Count(2); ++k)
            for (int d : {0, 1})
                if (channel.CycleColumn(k, d)[p].IsValid())
                    run[d].push_back(channel.CycleColumn(k, d)[p].Value());
        long double mean[2] = {0, 0}, s[2] = {0, 0}, all = 0;
        for (int d : {0, 1}) {
            for (long double x : run[d])
                mean[d] += x;
            all += mean[d];
            if (run[d].empty()) continue;
            mean[d] /= run[d].size();
            long double squares = 0;
            for (long double x : run[d])
                squares += (x - mean[d]) * (x - mean[d]);
            if (run[d].size() > 1) s[d] = std::sqrt(squares / (run[d].size() - 1));
        }
        std::map<int, long double>& r = ref.rows.emplace_back();
        const bool up = !run[0].empty(), down = !run[1].empty();
        if (!up && !down) continue;
        r[103] = all / (run[0].size() + run[1].size());
        for (int d : {0, 1}) {
            if (run[d].empty()) continue;
            r[101 + d] = mean[d];
            r[104 + d] = s[d];
            r[117 + d] = 4 * s[d];
            r[121 + 2 * d] = mean[d] + 2 * s[d];
            r[122 + 2 * d] = mean[d] - 2 * s[d];
        }
        const long double sMean = up && down ? (s[0] + s[1]) / 2 : s[up ? 0 : 1];
        const long double q = up && down ? (mean[0] + mean[1]) / 2 : mean[up ? 0 : 1];
        r[106] = sMean;
        r[109] = q;
        r[108] = 2 * h * sMean;
        if (up && down) {
            r[115] = mean[0] - mean[1];
            r[107] = std::fabs(r[115]);
            r[110] = q + r[107] / 2;
            r[111] = q - r[107] / 2;
            r[112] = q + r[107] / 2 + h * sMean;
            r[113] = q - r[107] / 2 - h * sMean;
            r[119] = std::max(r[107] + 2 * s[0] + 2 * s[1], std::max(4 * s[0], 4 * s[1]));
        }
        for (const auto& [number, value] : r)
            spreads[number].take(value);
        const long double w = (r[108] + (up && down ? r[107] : 0)) / 2;
        band.take(q + w);
        band.take(q - w);
        for (int number : {121, 122, 123, 124})
            if (r.count(number)) accuracy.take(r[number]);
        for (int number : {101, 102})
            if (r.count(number)) means.take(r[number]);
    }
    auto mean = [](const Spread& s) { return s.n ? s.sum / s.n : 0; };
    ref.scalars = {
        {"ReversalMin", spreads[107].low},
        {"ReversalMax", spreads[107].high},
        {"ReversalMean", mean(spreads[107])},
        {"SignedReversalMin", spreads[115].low},
        {"SignedReversalMax", spreads[115].high},
        {"SignedReversalMean", mean(spreads[115])},
        {"ScatterMin", spreads[108].low},
        {"ScatterMax", spreads[108].high},
        {"ScatterMean", mean(spreads[108])},
        {"RepeatPosMax", spreads[117].high},
        {"RepeatPosMean", mean(spreads[117])},
        {"RepeatNegMax", spreads[118].high},
        {"RepeatNegMean", mean(spreads[118])},
        {"RepeatMean", mean(spreads[119])},
        {"DeviationRange", spreads[109].high - spreads[109].low},
        {"Uncertainty", band.high - band.low},
        {"Accuracy", accuracy.high - accuracy.low},
        {"SystematicError", means.high - means.low},
    };
    return ref;
}

// Results that are standard deviations (or multiples of them): they must agree relative to
// their own size. Every other figure follows from the means and agrees relative to the size of
// the readings — a difference of two means cannot be closer than the means themselves.
bool isDeviation(int result) {
    return result == 104 || result == 105 || result == 106 || result == 108 || result == 117 ||
           result == 118;
}
bool isDeviation(const std::string& scalar) {
    return scalar.rfind("Scatter", 0) == 0 || scalar.rfind("RepeatPos", 0) == 0 ||
           scalar.rfind("RepeatNeg", 0) == 0;
}

TEST(Evaluate, AgreesWithExtendedPrecisionOnHardCases) {
    const HardCase cases[] = {
        {"offset 1e6, 7280 positions, 20 cycles", 7280, 20, 1e6, 0.001, 1, false},
        {"offset -1e6, 100 positions, 20 cycles", 100, 20, -1e6, 0.001, 3, false},
        {"offset 1e6, 7280 positions, 1 cycle", 7280, 1, 1e6, 0.001, 2, false},
        {"offset 1e6, readings missing", 500, 20, 1e6, 0.001, 1, true},
    };
    for (const HardCase& c : cases) {
        SCOPED_TRACE(c.name);
        t_kivscandaten channel;
        fillHard(channel, c);
        channel.Evaluate(c.standard);
        const Reference ref = extendedEvaluation(channel, c.standard);
        const long double size = std::fabs(c.offset);

        // The largest relative difference of each result over all positions.
        std::map<int, long double> worst;
        int validityDiffers = 0;
        for (int p = 0; p < c.positions; ++p) {
            const std::map<int, long double>& expected = ref.rows[static_cast<size_t>(p)];
            for (int number = 101; number <= 132; ++number) {
                const MeasuredValue& cell = result(channel, number, p + 1);
                const auto e = expected.find(number);
                if (cell.IsValid() != (e != expected.end())) {
                    ++validityDiffers;
                    continue;
                }
                if (!cell.IsValid()) continue;
                const long double scale = isDeviation(number) ? std::fabs(e->second) : size;
                const long double difference = std::fabs(cell.Value() - e->second);
                if (difference > 0) worst[number] = std::max(worst[number], difference / scale);
            }
        }
        EXPECT_EQ(validityDiffers, 0);
        for (const auto& [number, relative] : worst)
            EXPECT_LE(relative, 1e-12L) << number;

        const ChannelScalars& s = channel.Scalars();
        const std::map<std::string, double> got = {
            {"ReversalMin", s.ReversalMin},
            {"ReversalMax", s.ReversalMax},
            {"ReversalMean", s.ReversalMean},
            {"SignedReversalMin", s.SignedReversalMin},
            {"SignedReversalMax", s.SignedReversalMax},
            {"SignedReversalMean", s.SignedReversalMean},
            {"ScatterMin", s.ScatterMin},
            {"ScatterMax", s.ScatterMax},
            {"ScatterMean", s.ScatterMean},
            {"RepeatPosMax", s.RepeatPosMax},
            {"RepeatPosMean", s.RepeatPosMean},
            {"RepeatNegMax", s.RepeatNegMax},
            {"RepeatNegMean", s.RepeatNegMean},
            {"RepeatMean", s.RepeatMean},
            {"DeviationRange", s.DeviationRange},
            {"Uncertainty", s.Uncertainty},
            {"Accuracy", s.Accuracy},
            {"SystematicError", s.SystematicError},
        };
        for (const auto& [name, value] : got) {
            const long double expected = ref.scalars.at(name);
            const long double scale = isDeviation(name) ? std::fabs(expected) : size;
            if (scale == 0) {
                EXPECT_EQ(value, 0.0) << name;
                continue;
            }
            EXPECT_LE(std::fabs(value - expected) / scale, 1e-12L) << name;
        }
    }
}

} // namespace
