/*
 * Checks RunStatistics over 1-based, inclusive cell ranges and the t_statistics record it fills.
 * It also checks the record's own Finish, SetDecimals, SwapExtremes and Reset.
 */
#include "values/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Each value is stored into a zero-initialised cell, and the tests then clear bits with Invalidate
// or ClearStoredBit.
std::vector<MeasuredValue> cells(std::initializer_list<double> values) {
    std::vector<MeasuredValue> out;
    for (double v : values) {
        MeasuredValue c{};
        c.Store(v);
        out.push_back(c);
    }
    return out;
}

TEST(RunStatistics, SpecExamples) {
    t_statistics s;
    auto c = cells({2, 4, 4});
    ASSERT_TRUE(RunStatistics(c, 1, 3, &s));
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.mean, 10.0 / 3.0);
    EXPECT_EQ(s.minimum, 2.0);
    EXPECT_EQ(s.minimumIndex, 1);
    EXPECT_EQ(s.maximum, 4.0);
    EXPECT_EQ(s.maximumIndex, 2);
    EXPECT_EQ(s.range, 2.0);
    // Sample deviation: the squared distances from 10/3 sum to 24/9, and dividing by n − 1 = 2
    // gives 4/3.
    EXPECT_DOUBLE_EQ(s.deviation, std::sqrt(4.0 / 3.0));

    auto one = cells({5});
    ASSERT_TRUE(RunStatistics(one, 1, 1, &s));
    EXPECT_EQ(s.mean, 5.0);
    EXPECT_EQ(s.deviation, 0.0);
    EXPECT_EQ(s.range, 0.0);

    for (auto& cell : c)
        cell.Invalidate();
    // With no usable cell the call fails and the record is zeroed rather than keeping the earlier
    // results.
    EXPECT_FALSE(RunStatistics(c, 1, 3, &s));
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.mean, 0.0);

    t_statistics rounded;
    rounded.decimals = 1;
    auto pair = cells({1.0, 1.5});
    ASSERT_TRUE(RunStatistics(pair, 1, 2, &rounded));
    // The mean 1.25 rounds half up to 1.3 at one decimal.
    EXPECT_EQ(rounded.mean, 1.3);
}

TEST(RunStatistics, FlagsRangesAndFaults) {
    auto c = cells({9, 1, 5, 7});
    c[0].Invalidate();     // flags 2
    c[2].ClearStoredBit(); // flags 1
    t_statistics s;
    ASSERT_TRUE(RunStatistics(c, 1, 4, &s)); // valid only
    EXPECT_EQ(s.count, 3);
    // The 9 in cell 1 is invalid, so the extremes are 1 at index 2 and 7 at index 4.
    EXPECT_EQ(s.minimumIndex, 2);
    EXPECT_EQ(s.maximumIndex, 4);
    // Requiring both bits also drops cell 3, whose Stored bit is cleared.
    ASSERT_TRUE(RunStatistics(c, 1, 4, &s, MeasuredValue::ValidBit | MeasuredValue::StoredBit));
    EXPECT_EQ(s.count, 2);
    ASSERT_TRUE(RunStatistics(c, 1, 4, &s, 0)); // every cell
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.maximum, 9.0);
    ASSERT_TRUE(RunStatistics(c, 2, 3, &s));
    EXPECT_EQ(s.count, 2);
    // Outside the cells given: clipped, never read.
    ASSERT_TRUE(RunStatistics(c, -3, 100, &s));
    EXPECT_EQ(s.count, 3);
    EXPECT_FALSE(RunStatistics(c, 3, 2, &s));
    EXPECT_FALSE(RunStatistics(c, 1, 4, nullptr));
    EXPECT_FALSE(RunStatistics({}, 1, 4, &s));
}

TEST(Statistics, FinishSetDecimalsAndSwap) {
    t_statistics s;
    s.minimum = 5;
    s.maximum = 2;
    s.Finish();
    // The range comes out 0, not 2 − 5 = −3.
    EXPECT_EQ(s.range, 0.0);
    s.mean = 1.234;
    s.deviation = 0.056;
    // With 1 as the second argument, both values move up to the next hundredth.
    s.SetDecimals(2, 1);
    EXPECT_EQ(s.mean, 1.24);
    EXPECT_EQ(s.deviation, 0.06);
    EXPECT_EQ(s.decimals, 2);
    s.minimumIndex = 1;
    s.maximumIndex = 4;
    s.SwapExtremes();
    EXPECT_EQ(s.minimum, 2.0);
    EXPECT_EQ(s.maximum, 5.0);
    EXPECT_EQ(s.minimumIndex, 4);
    s.Reset();
    EXPECT_EQ(s.decimals, 2); // Reset keeps the decimals
    EXPECT_EQ(s.count, 0);
}

TEST(RunStatistics, LargeOffsetsKeepTheDeviation) {
    // Readings near a large offset: the two-pass sums in long double keep every digit.
    auto c = cells({1296000.001, 1296000.002, 1296000.003});
    t_statistics s;
    ASSERT_TRUE(RunStatistics(c, 1, 3, &s));
    // The residuals are −0.001, 0 and 0.001, so the squares sum to 2e-6, halved is 1e-6, and the
    // root is 0.001.
    EXPECT_NEAR(s.deviation, 0.001, 1e-9);
    EXPECT_NEAR(s.mean, 1296000.002, 1e-9);
}

} // namespace
