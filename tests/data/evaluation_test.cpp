#include "support/channelfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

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

} // namespace
