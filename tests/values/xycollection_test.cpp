/*
 * Exercises flagged points (t_xyval and its three- and four-coordinate forms) and the
 * t_xycollection that holds them. Points carry Valid and Stored bits, which appear in cells as 1
 * and 2, and they read from and write to MeasuredValue cells. They also print through a
 * printf-like Format. The collection addresses points by 0-based position and coordinates by
 * number from 1, while its statistics, sums and line ranges count points from 1. The tests cover
 * series round trips, stepping to usable points, least-squares and end-point lines, and the
 * minimum zone line with its rounding mode and progress reports.
 */
#include "values/xycollection.h"

#include "base/progress.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Bit = t_xyval::FlagBit;

struct FakeSeries : t_messwertarrayliste {
    // ToSeries<FakeSeries> must pass an int to this constructor, and the test expects that number
    // to be 0.
    explicit FakeSeries(int number) : seriesNumber(number) {}
    int seriesNumber;
};

struct Point {
    double x, y;
};

// Each AddPoint makes the new point current, so the current index ends at the last point added.
void fill(t_xycollection& c, std::initializer_list<Point> points) {
    for (const Point& p : points)
        c.AddPoint(p.x, p.y);
}

// A point that records its flag changes.
struct RecordingPoint : t_xyval {
    std::vector<std::pair<int, bool>> changes;
    void FlagChanged(int bit, bool value) override { changes.emplace_back(bit, value); }
};

TEST(FlaggedPoint, FlagsCompareAndCells) {
    RecordingPoint p;
    EXPECT_TRUE(p.IsValid());
    EXPECT_TRUE(p.HasStoredBit());
    p.SetFlag(Bit::Valid, false);
    p.SetFlag(Bit::Valid, false);          // no change, no call
    p.SetFlag(Bit::ValidAndStored, false); // changes nothing
    p.SetFlag(Bit::ValidAndStored, true);  // Valid and Stored
    EXPECT_EQ(p.Flags(), 3);
    EXPECT_FALSE(p.Flag(Bit::ValidAndStored));
    // Only two calls are recorded: Valid turning false and later true again, since Stored was
    // never cleared.
    ASSERT_EQ(p.changes.size(), 2u);
    EXPECT_EQ(p.changes[1], (std::pair<int, bool>(Bit::Valid, true)));

    t_xyval a(1, 2), b(1, 2);
    EXPECT_EQ(a.Compare(&b), 0);
    b.SetFlag(Bit::Stored, false);
    // Equal coordinates alone do not make points equal: a flag difference gives −1, and so does a
    // null point.
    EXPECT_EQ(a.Compare(&b), -1);
    EXPECT_EQ(a.Compare(nullptr), -1);

    t_3dval q;
    MeasuredValue cells[3] = {};
    cells[0].Store(1);
    cells[1].Store(2);
    cells[2].Store(3);
    cells[2].ClearStoredBit();
    // The third cell's cleared Stored bit leaves the point valid but without Stored.
    ASSERT_TRUE(q.ReadCells(cells));
    EXPECT_EQ(q.z, 3.0);
    EXPECT_TRUE(q.IsValid());
    EXPECT_FALSE(q.HasStoredBit());
    EXPECT_FALSE(q.ReadCells(std::span<const MeasuredValue>(cells, 2))); // too few cells
    MeasuredValue out[3] = {};
    out[1].flags = 0x80;
    // Bits outside the point's flags survive: the preset 0x80 becomes 0x81.
    ASSERT_TRUE(q.WriteCells(out));
    EXPECT_EQ(out[0].flags, 1);
    EXPECT_EQ(out[1].flags, 0x81);
    EXPECT_EQ(out[2].Value(), 3.0);
    // A coordinate number past the point's dimension reads as 0.
    EXPECT_EQ(q.Coordinate(4), 0.0);
    t_4dval w(1, 2, 3, 4);
    EXPECT_EQ(w.Coordinate(4), 4.0);
    // ClonePoint keeps the dynamic type, so the copy still has w.
    EXPECT_EQ(dynamic_cast<t_4dval*>(w.ClonePoint().get())->w, 4.0);

    t_xyval r;
    r.ReadY(cells[2]);
    EXPECT_EQ(r.y, 3.0);
    // ReadY also takes the cell's flags, here Valid without Stored.
    EXPECT_EQ(r.Flags(), 1);
}

TEST(FlaggedPoint, FormatIsPrintfWithDotsOnly) {
    // The German locale uses a decimal comma, so the dots in the results show Format ignores the
    // locale.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing
    t_xyval p(1.5, -2.25);
    EXPECT_EQ(p.Format("%.2f;%g"), "1.50;-2.25");
    EXPECT_EQ(p.Format("x=%8.3f%%"), "x=   1.500%");
    // Only the first two conversions take coordinates, and a third is left as literal text.
    EXPECT_EQ(p.Format("%f %f %f"), "1.500000 -2.250000 %f");
    // %s and %d are copied unchanged and take no coordinate, so 1.5 goes to %.1e.
    EXPECT_EQ(p.Format("%s %d %.1e"), "%s %d 1.5e+00");
    EXPECT_EQ(p.Format("%"), "%");
    // The locale is reset only when the German one was actually set.
    if (previous) std::setlocale(LC_NUMERIC, "C");
}

TEST(PointCollection, ValuesLayoutAndIndexes) {
    t_xycollection c;
    fill(c, {{1, 2}, {3, 4}});
    EXPECT_EQ(c.CurrentIndex(), 1);
    EXPECT_EQ(c.ValueOf(1, 2), 4.0);
    EXPECT_EQ(c.ValueOf(2, 1), 0.0);
    // A point past the end or a coordinate past the dimension reads as 0.
    EXPECT_EQ(c.ValueOf(0, 3), 0.0);
    c.SetValueOf(0, 3, 9); // a two-dimensional collection: nothing changes
    c.SetValueOf(0, 2, 7);
    c.SetValueOf(5, 1, 7);
    EXPECT_EQ(c.ValueOf(0, 2), 7.0);
    EXPECT_EQ(c.ValueOf(0, 3), 0.0);
    c.SetAxisName(1, "Position in degrees");
    c.SetAxisName(5, "x");
    // Axis names keep at most 12 characters.
    EXPECT_EQ(c.AxisName(1), "Position in "); // 12 characters
    EXPECT_EQ(c.AxisName(5), "");
    EXPECT_FALSE(c.SetDimension(5));
    ASSERT_TRUE(c.SetDimension(3));
    // CloneEmpty keeps the dimension and axis names but no points.
    const auto empty = c.CloneEmpty();
    EXPECT_EQ(empty->Dimension(), 3);
    EXPECT_EQ(empty->AxisName(1), "Position in ");
    EXPECT_EQ(empty->Count(), 0);
    c.CopyTo(*empty);
    EXPECT_EQ(empty->Count(), 2);
    EXPECT_EQ(empty->CurrentIndex(), 1);
    // Even an out-of-range position yields a three-coordinate point with z of 0.
    EXPECT_EQ(dynamic_cast<t_3dval*>(c.PointCopy(7).get())->z, 0.0);
    c.Delete(1);
    // Deleting the current last point moves the current index back to 0, and an out-of-range
    // Select leaves it there.
    EXPECT_EQ(c.CurrentIndex(), 0);
    c.Select(9);
    EXPECT_EQ(c.CurrentIndex(), 0);
    c.Clear();
    EXPECT_EQ(c.CurrentIndex(), -1);
}

TEST(PointCollection, SeriesBothWaysAndUsablePoints) {
    t_xycollection c;
    fill(c, {{0, 1}, {1, 3}, {2, 5}, {3, 8}});
    c.ItemAt(0)->SetFlag(Bit::Stored, false); // valid, not stored
    c.ItemAt(3)->SetFlag(Bit::Valid, false);  // invalid
    const auto series = c.ToSeries<FakeSeries>();
    EXPECT_EQ(series->seriesNumber, 0);
    EXPECT_EQ(series->ValuesPerArray(), 2);
    EXPECT_EQ(series->Count(), 4);
    // Each cell carries its point's flags: Valid alone is 1 and Stored alone is 2.
    EXPECT_EQ(series->ValueAt(0, 1)->flags, 1);
    EXPECT_EQ(series->ValueAt(3, 1)->flags, 2);
    t_xycollection back;
    ASSERT_TRUE(back.FromSeries(series.get()));
    ASSERT_EQ(back.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.ItemAt(i)->Compare(c.ItemAt(i)), 0) << i;
    back.SetDimension(3);
    // The series holds two values per array, which does not match three coordinates.
    EXPECT_FALSE(back.FromSeries(series.get())); // two values per array for three coordinates
    EXPECT_FALSE(back.FromSeries(nullptr));

    int index = 0;
    // The search starts at index itself and writes back where it stopped. Point 0 is skipped only
    // when Stored is required.
    EXPECT_EQ(c.NextUsable(index, -1, true), c.ItemAt(1));
    EXPECT_EQ(index, 1);
    index = 0;
    EXPECT_EQ(c.NextUsable(index, -1, false), c.ItemAt(0));
    index = 2;
    // A start past the limit finds nothing.
    EXPECT_EQ(c.NextUsable(index, 1, true), nullptr);
    index = 3;
    // Walking down from 3 skips the invalid point 3.
    EXPECT_EQ(c.PrevUsable(index, 0, true), c.ItemAt(2));
    EXPECT_EQ(index, 2);
    index = 99;
    EXPECT_EQ(c.PrevUsable(index, 3, false), nullptr);

    t_statistics s;
    ASSERT_TRUE(c.CoordinateStatistics(2, 1, -1, &s, false));
    EXPECT_EQ(s.count, 3);
    // The range 1..−1 covers every point, and the invalid point 3 is dropped. That leaves y values
    // 1, 3 and 5, with mean 3 and minimum at 1-based index 1.
    EXPECT_EQ(s.mean, 3.0);
    EXPECT_EQ(s.minimumIndex, 1);
    ASSERT_TRUE(c.CoordinateStatistics(2, 0, 99, &s, true));
    EXPECT_EQ(s.count, 2);
    // Requiring Stored also drops point 0, leaving 3 and 5, with minimum 3 at index 2.
    EXPECT_EQ(s.minimumIndex, 2);
    EXPECT_FALSE(c.CoordinateStatistics(3, 1, 4, &s, false));
    EXPECT_FALSE(c.CoordinateStatistics(1, 1, 4, nullptr, false));
    const t_sums sums = c.Sums(1, 4, false);
    EXPECT_EQ(sums.count, 3);
    EXPECT_EQ(sums.x, 3.0L);
    EXPECT_EQ(sums.y, 9.0L);
    // The sums cover the three valid points, including the unstored one: x = 0+1+2, y = 1+3+5, xy
    // = 0+3+10.
    EXPECT_EQ(sums.xy, 13.0L);
}

TEST(PointCollection, RegressionAndEndPoints) {
    t_xycollection c;
    fill(c, {{0, 1}, {1, 3}, {2, 5}});
    auto line = c.Regression(1, -1, 0.0, false);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->slope, 2.0);
    EXPECT_EQ(line->intercept, 1.0);
    line = c.Regression(1, -1, 3.0, false);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->slope, 0.0);
    // With 3.0 as the third argument, the result is the horizontal line at the mean y, (1+3+5)/3 =
    // 3.
    EXPECT_EQ(line->intercept, 3.0);
    EXPECT_FALSE(c.Regression(1, 1, 0.0, false)); // one point
    t_xycollection same;
    fill(same, {{2, 1}, {2, 5}});
    EXPECT_FALSE(same.Regression(1, -1, 0.0, false)); // no spread in x
    EXPECT_FALSE(same.EndPointLine());                // shared x

    t_xycollection noisy;
    fill(noisy, {{0, 0.5}, {10, 20.25}, {20, 39.75}, {30, 60.5}, {45, 89.0}});
    line = noisy.Regression(1, -1, 0.0, false);
    ASSERT_TRUE(line);
    // Reference from the centred formula.
    double mx = 21, my = 0;
    for (int i = 0; i < 5; ++i)
        my += noisy.ValueOf(i, 2) / 5;
    double sxy = 0, sxx = 0;
    for (int i = 0; i < 5; ++i) {
        sxy += (noisy.ValueOf(i, 1) - mx) * (noisy.ValueOf(i, 2) - my);
        sxx += (noisy.ValueOf(i, 1) - mx) * (noisy.ValueOf(i, 1) - mx);
    }
    EXPECT_NEAR(line->slope, sxy / sxx, 1e-14);
    EXPECT_NEAR(line->intercept, my - sxy / sxx * mx, 1e-13);

    fill(c, {{3, 10}});
    c.ItemAt(3)->SetFlag(Bit::Stored, false); // last point not stored: the end point is the third
    auto end = c.EndPointLine();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->slope, 2.0);
    EXPECT_EQ(end->intercept, 1.0);
    t_xycollection lonely;
    fill(lonely, {{1, 1}});
    EXPECT_FALSE(lonely.EndPointLine());
}

TEST(PointCollection, ApplyLineAndRoundY) {
    t_xycollection c;
    fill(c, {{1, 1}, {2, 2}, {3, 3}});
    c.ItemAt(1)->SetFlag(Bit::Valid, false);
    // The range starts at 2, so the first point is left out.
    c.ApplyLine(2, 99, -1.0, 0.5);
    EXPECT_EQ(c.ValueOf(0, 2), 1.0); // outside the range
    EXPECT_EQ(c.ValueOf(1, 2), 2.0); // invalid
    EXPECT_EQ(c.ValueOf(2, 2), 0.5);
    c.SetValueOf(0, 2, 1.23456);
    // A negative decimal count leaves y unchanged.
    c.RoundY(-1);
    EXPECT_EQ(c.ValueOf(0, 2), 1.23456);
    c.RoundY(2);
    EXPECT_EQ(c.ValueOf(0, 2), 1.23);
}

TEST(MinimumZoneLine, SpecExample) {
    t_xycollection c;
    fill(c, {{0, 0}, {1, 1}, {2, 0}});
    const auto line = c.MinimumZoneLine(0, -1);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->slope, 0.0);
    EXPECT_EQ(line->intercept, 0.0);
    // Every point lies on or above y = 0, so the zone is the largest residual, 1.
    EXPECT_EQ(line->zone, 1.0);
    t_xycollection none;
    EXPECT_FALSE(none.MinimumZoneLine(0, -1));
    fill(none, {{1, 1}});
    EXPECT_FALSE(none.MinimumZoneLine(0, -1)); // no pair
}

// Width of the band of slope m around all points: the zone of the best one-sided line of
// that slope.
double bandWidth(const std::vector<Point>& points, double m) {
    double hi = -std::numeric_limits<double>::infinity(), lo = -hi;
    for (const Point& p : points) {
        hi = std::max(hi, p.y - m * p.x);
        lo = std::min(lo, p.y - m * p.x);
    }
    return hi - lo;
}

TEST(MinimumZoneLine, MatchesAConvexSearchOverAllSlopes) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-3.0, 3.0);
    for (int round = 0; round < 20; ++round) {
        t_xycollection c;
        std::vector<Point> usable;
        const double trend = noise(random);
        for (int i = 0; i < 12; ++i) {
            // The trend stays inside the ternary search interval of −10 to 10.
            const Point p{i * 30.0, trend * i + noise(random)};
            c.AddPoint(p.x, p.y);
            if (i == 5)
                c.ItemAt(i)->SetFlag(Bit::Stored, false); // not stored: not used
            else
                usable.push_back(p);
        }
        const auto line = c.MinimumZoneLine(0, -1);
        ASSERT_TRUE(line);
        // Every usable point on one side, the zone is the band width of that slope.
        bool above = false, below = false;
        for (const Point& p : usable) {
            const double r = p.y - (line->slope * p.x + line->intercept);
            above = above || r > 1e-9;
            below = below || r < -1e-9;
        }
        EXPECT_FALSE(above && below) << round;
        EXPECT_NEAR(line->zone, bandWidth(usable, line->slope), 1e-9) << round;
        // The band width is convex in the slope: a ternary search finds its minimum.
        double a = -10, b = 10;
        for (int k = 0; k < 200; ++k) {
            const double m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
            if (bandWidth(usable, m1) < bandWidth(usable, m2))
                b = m2;
            else
                a = m1;
        }
        EXPECT_NEAR(line->zone, bandWidth(usable, (a + b) / 2), 1e-9) << round;
    }
}

TEST(MinimumZoneLine, ModeOneShiftsToTheRoundedResiduals) {
    t_xycollection c;
    fill(c, {{0, 0}, {1, 1.26}, {2, 0}, {3, 0.5}});
    const auto plain = c.MinimumZoneLine(0, 1);
    const auto shifted = c.MinimumZoneLine(1, 1);
    ASSERT_TRUE(plain && shifted);
    EXPECT_EQ(shifted->slope, plain->slope);
    // All residuals of the line through (0,0) and (2,0) are ≥ 0; the smallest rounded one is 0.
    EXPECT_EQ(shifted->intercept, plain->intercept);
    t_xycollection below;
    fill(below, {{0, 0}, {1, -1.26}, {2, 0}, {3, -0.5}});
    const auto down = below.MinimumZoneLine(1, 1);
    ASSERT_TRUE(down);
    // With one decimal, the smallest residual −1.26 rounds to −1.3, and the line moves down by
    // that amount.
    EXPECT_DOUBLE_EQ(down->intercept, -1.3); // shifted by the smallest rounded residual
}

TEST(MinimumZoneLine, ReportsProgress) {
    std::vector<std::pair<int, double>> calls;
    // The callback captures calls by reference and is unregistered before calls goes out of scope.
    RegisterProgressCallback([&](const void*, int code, std::uint32_t&, double f, double, int) {
        calls.emplace_back(code, f);
        return 0;
    });
    t_xycollection c;
    fill(c, {{0, 0}, {1, 1}, {2, 0}, {3, 2}});
    ASSERT_TRUE(c.MinimumZoneLine(0, -1));
    RegisterProgressCallback({});
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().first, pcQueryRange);
    // With four points, the first position report is one quarter.
    EXPECT_EQ(calls[1], (std::pair<int, double>(pcPosition, 0.25)));
    EXPECT_EQ(calls.back(), (std::pair<int, double>(pcPosition, 1.0)));
}

} // namespace
