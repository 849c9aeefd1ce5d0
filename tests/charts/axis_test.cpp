#include "charts/grafik.h"
#include "charts/grafikachse.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct RoundCase {
    int digits;
    bool up;
    int multiple;
    double value, expected;
};

TEST(RoundSignificant, RoundsDecimalDigitsTowardsTheRequestedSide) {
    const RoundCase cases[] = {
        {1, true, 1, 123.456, 200},   {1, true, 1, 0.023, 0.03},     {1, true, 1, 9.7, 10},
        {2, true, 10, 23, 30},        {2, true, 10, 150, 200},       {2, false, 1, 1234, 1200},
        {1, true, 1, -123.456, -100}, {1, false, 1, -123.456, -200}, {2, false, 10, 0.2, 0.2},
        {1, true, 1, 0.91, 1},        {2, true, 1, 0.3, 0.3},        {1, true, 1, 0, 0},
    };
    for (const RoundCase& c : cases)
        EXPECT_DOUBLE_EQ(RoundSignificant(c.digits, c.up, c.multiple, c.value), c.expected)
            << c.digits << (c.up ? " up " : " down ") << c.multiple << " " << c.value;
    EXPECT_TRUE(std::isnan(RoundSignificant(2, true, 1, NAN)));
}

struct OptimizeCase {
    double minimum, maximum;
    double origin, step;
};

// The optimise command of a chart (multiples 10 and 10) on a 300-pixel axis of 10 divisions:
// the origin is the minimum rounded down, the step rounded up to one significant digit, and
// the range always fits.
TEST(Axis, OptimizeGivesRoundedLimitsThatHoldTheRange) {
    const OptimizeCase cases[] = {
        {0.2, 9.3, 0.2, 1},              // the documented example
        {0, 37, 0, 4},                   //
        {-12.3, 45.6, -20, 7},           // negative origins round away from the data
        {1000, 1003, 1000, 0.3},         // three origin digits from 100 on
        {-0.004, 0.0031, -0.004, 0.001}, // the smallest step the axis allows
    };
    for (const OptimizeCase& c : cases) {
        t_2dgrafikachse axis;
        axis.SetIntParam(t_grafikachse::Length, 300);
        axis.Optimize(10, 10, c.maximum, c.minimum);
        EXPECT_DOUBLE_EQ(axis.OriginValue(), c.origin) << c.minimum << " .. " << c.maximum;
        EXPECT_DOUBLE_EQ(axis.StepValue(), c.step) << c.minimum << " .. " << c.maximum;
        EXPECT_EQ(axis.PixelsPerDivisionValue(), 30);
        EXPECT_LE(axis.OriginValue(), c.minimum);
        EXPECT_GE(axis.OriginValue() + 10 * axis.StepValue(), c.maximum - 1e-12);
    }
}

TEST(Axis, AutoScaleRangeSpreadsAnEmptyRangeAndRefusesNothingButNonsense) {
    t_2dgrafikachse axis;
    axis.AutoScaleRange(2, 1, 1, 1, 5, 5); // 10 divisions of step 1: 0.5 .. 9.5
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 0.5);
    EXPECT_DOUBLE_EQ(axis.StepValue(), 0.9);

    // Reversed, infinite and NaN ranges change nothing and record nothing.
    for (auto [low, high] : {std::pair{5.0, 1.0}, {0.0, INFINITY}, {NAN, 1.0}, {2.0, 2.0}}) {
        axis.Optimize(10, 10, high, low);
        EXPECT_DOUBLE_EQ(axis.OriginValue(), 0.5);
        EXPECT_FALSE(axis.CanUndo());
    }
    axis.SetRealParam(t_grafikachse::Step, 0); // a zero span would divide by zero
    axis.SetRealParam(t_grafikachse::Step, NAN);
    EXPECT_DOUBLE_EQ(axis.StepValue(), 0.9);
}

TEST(Chart, OptimizeOfOneValueOrNoDataGivesASensibleRangeOrNone) {
    t_2dgrafik chart;
    EXPECT_EQ(chart.OptimizeAxis(1, 1e12, -1e12), t_2dgrafik::kNoData);
    EXPECT_DOUBLE_EQ(chart.yAxis.OriginValue(), 0);
    EXPECT_EQ(chart.OptimizeAxis(1, 5, 5), 0);
    EXPECT_LE(chart.yAxis.OriginValue(), 4.5);
    EXPECT_GT(chart.yAxis.StepValue(), 0);
    EXPECT_GE(chart.yAxis.OriginValue() + 11 * chart.yAxis.StepValue(), 5.5);
    EXPECT_EQ(chart.OptimizeAxis(0, 0, 0), 0);
    EXPECT_LT(chart.xAxis.OriginValue(), 0);
}

TEST(Axis, HistoryUndoesTenScalesAndRestoresThem) {
    t_2dgrafikachse axis;
    axis.SetIntParam(t_grafikachse::Length, 300);
    for (int k = 1; k <= 12; ++k) {
        axis.SetScale(0, -1, true, 1, k);
        axis.ScaleHistory(0);
        axis.ScaleHistory(0); // the same scale again is not recorded twice
    }
    // Entries 3 … 12 are left; undo walks back to 3 and no further.
    int undone = 0;
    while (axis.CanUndo()) {
        axis.ScaleHistory(1);
        ++undone;
    }
    EXPECT_EQ(undone, 9);
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 3);
    axis.ScaleHistory(1);
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 3);
    axis.ScaleHistory(2);
    axis.ScaleHistory(2);
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 5);

    // A locked history does nothing until unlocked.
    axis.ScaleHistory(1, 2);
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 4);
    axis.ScaleHistory(1);
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 4);
    axis.ScaleHistory(1, 1);
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 3);
}

TEST(Chart, UndoAfterTheFirstOptimiseReturnsToTheScaleBeforeIt) {
    t_2dgrafik chart;
    chart.SetAxisLengths(300, 200);
    chart.SetAxisScale(1, 1, true, 5, 20, 10, 0);
    chart.rangeProvider = [](t_2dgrafik&, int, t_2dgrafik::Ranges& r) {
        r.yMinimum = -3.3;
        r.yMaximum = 7.1;
        return 1;
    };
    EXPECT_EQ(chart.ScaleCommand(t_2dgrafik::OptimizeScale, false, true), 0);
    const double optimisedStep = chart.yAxis.StepValue();
    EXPECT_NE(optimisedStep, 10);
    chart.ScaleCommand(t_2dgrafik::UndoScale, false, true);
    EXPECT_DOUBLE_EQ(chart.yAxis.OriginValue(), 0);
    EXPECT_DOUBLE_EQ(chart.yAxis.StepValue(), 10);
    EXPECT_EQ(chart.yAxis.PixelsPerDivisionValue(), 20);
    chart.ScaleCommand(t_2dgrafik::RestoreScale, false, true);
    EXPECT_DOUBLE_EQ(chart.yAxis.StepValue(), optimisedStep);
    EXPECT_EQ(chart.ScaleCommand(7, true, true), -1);
}

TEST(Axis, LogarithmicMappingAndDecadeSubdivision) {
    t_2dgrafikachse axis;
    axis.SetIntParam(t_grafikachse::ScaleType, t_grafikachse::Log10);
    axis.SetRealParam(t_grafikachse::Origin, 1);
    axis.SetIntParam(t_2dgrafikachse::PixelsPerDivision, 100);
    axis.SetIntParam(t_2dgrafikachse::DecadeSubdivision, 2); // 1, 5, 10
    axis.UpdateMapping(0);
    int pixel = -1;
    ASSERT_TRUE(axis.ValueToPixel(100, pixel));
    EXPECT_EQ(pixel, 200);
    EXPECT_NEAR(axis.PixelToValue(150), std::pow(10.0, 1.5), 1e-9);
    EXPECT_FALSE(axis.ValueToPixelInside(-1, pixel));
    EXPECT_FALSE(axis.ValueToPixelInside(0, pixel));
    EXPECT_DOUBLE_EQ(axis.NextLogTick(true, 1), 5);
    EXPECT_DOUBLE_EQ(axis.NextLogTick(true, 5), 10);
    EXPECT_DOUBLE_EQ(axis.NextLogTick(false, 1), 0.5);
    EXPECT_DOUBLE_EQ(axis.NextLogTick(false, 10), 5);

    // A base-10 axis over values ≤ 0 is left as it is.
    axis.AutoScale(2, 2, 10, 10, 100, -5);
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 1);
}

TEST(Axis, LinearTicksStartAtTheAnchorStepNextToTheOrigin) {
    t_2dgrafikachse axis;
    axis.SetScale(5, 1, true, 0.1, 0.25);
    EXPECT_NEAR(axis.FirstTick(false, true), 0.3, 1e-12);
    EXPECT_NEAR(axis.FirstTick(false, false), 0.2, 1e-12);
    EXPECT_NEAR(axis.FirstTick(true, true), 0.5, 1e-12);
    axis.SetTickAnchor(1e9); // a far anchor is no loop
    EXPECT_NEAR(axis.FirstTick(false, true), 0.3, 1e-6);
}

} // namespace

namespace {

TEST(Axis, ShiftOneStepStaysInsideTheOriginLimits) {
    t_2dgrafikachse axis;
    axis.SetIntParam(t_grafikachse::Length, 200);
    axis.SetScale(5, 1, true, 10, 0);
    axis.SetIntParam(t_2dgrafikachse::PixelsPerDivisionUnchecked, 20); // 10 divisions shown
    axis.SetRealParam(t_grafikachse::LowestOrigin, -20);
    axis.SetRealParam(t_grafikachse::HighestOrigin, 120);
    EXPECT_TRUE(axis.ShiftOneStep(true));  // shows 10 … 110
    EXPECT_TRUE(axis.ShiftOneStep(true));  // 20 … 120
    EXPECT_FALSE(axis.ShiftOneStep(true)); // 30 … 130 would leave the limits
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 20);
    for (int k = 0; k < 4; ++k)
        axis.ShiftOneStep(false);
    EXPECT_DOUBLE_EQ(axis.OriginValue(), -20);
}

TEST(Axis, FitRangeShowsTheRangeWithTheSameStep) {
    t_2dgrafikachse axis;
    axis.SetIntParam(t_grafikachse::Length, 300);
    axis.SetScale(5, 1, true, 10, -50);
    axis.FitRange(100, 0); // 10 divisions of 10 over 300 pixels: 30 per division, less one
    EXPECT_DOUBLE_EQ(axis.OriginValue(), 0);
    EXPECT_DOUBLE_EQ(axis.StepValue(), 10);
    EXPECT_EQ(axis.PixelsPerDivisionValue(), 29);
    EXPECT_EQ(axis.GetIntParam(t_2dgrafikachse::HighestPixels), 59);
    axis.FitRange(0, 100); // reversed: nothing
    EXPECT_EQ(axis.PixelsPerDivisionValue(), 29);
}

} // namespace
