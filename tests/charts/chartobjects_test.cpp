#include "charts/grafikgroup.h"
#include "charts/gridobject.h"
#include "charts/lineargraph.h"
#include "charts/messgraph.h"
#include "values/matrix.h"

#include "support/scratchini.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Mark = t_2dgrafikobject::DisplayMark;

MeasuredValue Valid(double v) {
    MeasuredValue m;
    m.Store(v);
    return m;
}
MeasuredValue Invalid(double v) {
    MeasuredValue m = Valid(v);
    m.Invalidate();
    return m;
}

TEST(GrafikObject, DrawBitsExcludeEachOtherAndMarksStayOutOfFlagsAndText) {
    t_2dgrafikobject o;
    o.SetFlag(t_2dgrafikobject::AlwaysDrawBit, true);
    o.SetFlag(t_2dgrafikobject::NeverDrawBit, true);
    EXPECT_FALSE(o.IsFlag(t_2dgrafikobject::AlwaysDrawBit));
    o.SetFlag(t_2dgrafikobject::AlwaysDrawBit, true);
    EXPECT_FALSE(o.IsFlag(t_2dgrafikobject::NeverDrawBit));

    const std::uint32_t flags = o.Flags();
    const std::string text = o.ToText();
    o.SetMark(Mark::Emphasised, true);
    o.SetMark(Mark::Background, true);
    o.SetMark(Mark::Background + 1, true);
    EXPECT_TRUE(o.Mark(Mark::Emphasised));
    EXPECT_TRUE(o.Mark(Mark::Background));
    EXPECT_FALSE(o.Mark(Mark::Background + 1));
    EXPECT_FALSE(o.Mark(Mark::Emphasised - 1));
    EXPECT_EQ(o.Flags(), flags);
    EXPECT_EQ(o.ToText(), text);
    o.SetMark(Mark::Emphasised, false);
    EXPECT_FALSE(o.Mark(Mark::Emphasised));
    EXPECT_TRUE(o.Mark(Mark::Background));

    t_2dgrafikobject copy;
    copy.Assign(o);
    EXPECT_FALSE(copy.Mark(Mark::Background))
        << "marks belong to the current display, not to the style";
}

// A raw matrix as the record has it: nominal positions in column 0, readings in column 4.
class MatrixCurve : public ::testing::Test {
protected:
    void SetUp() override {
        matrix.SetSize(5, 5, true);
        const double positions[] = {0, 72, 144, 216, 288};
        for (int row = 0; row < 5; ++row)
            *matrix.Cell(0, row) = Valid(positions[row]);
        *matrix.Cell(4, 0) = Valid(2.0);
        *matrix.Cell(4, 1) = Invalid(-100.0); // a stale number that must not count
        *matrix.Cell(4, 2) = Valid(-3.0);
        *matrix.Cell(4, 3) = Valid(5.0);
        // row 4 never measured: zero-filled, invalid
    }
    t_messwertmatrix matrix;
};

TEST_F(MatrixCurve, PointsFollowTheColumnsAndTheirValidity) {
    t_mwarraygraph curve(&matrix, 0, 4);
    curve.caption = "Istwerte positiv";
    curve.name = "Grafik-Istwerte";
    ASSERT_TRUE(curve.IsActive());
    ASSERT_EQ(curve.PointCount(), 5);
    const auto p2 = curve.Point(2);
    ASSERT_TRUE(p2.has_value());
    EXPECT_DOUBLE_EQ(p2->x, 144);
    EXPECT_DOUBLE_EQ(p2->y, -3);
    EXPECT_TRUE(p2->valid);
    EXPECT_FALSE(curve.Point(1)->valid);
    EXPECT_FALSE(curve.Point(4)->valid);
    EXPECT_FALSE(curve.Point(5).has_value());
    EXPECT_FALSE(curve.Point(-1).has_value());

    // Growing the matrix moves its columns; the curve reads them afresh.
    matrix.SetSize(7, 8, false);
    EXPECT_EQ(curve.PointCount(), 8);
    EXPECT_DOUBLE_EQ(curve.Point(3)->y, 5);
    curve.SetSource(&matrix, -1, 6);
    EXPECT_DOUBLE_EQ(curve.Point(3)->x, 3.0) << "without x column: first x + index × increment";

    // A column the matrix does not have makes the curve inactive instead of reading beyond it.
    for (auto [x, y] : {std::pair{0, 7}, std::pair{9, 4}, std::pair{0, -2}}) {
        curve.SetSource(&matrix, x, y);
        EXPECT_FALSE(curve.IsActive()) << x << "," << y;
        EXPECT_EQ(curve.PointCount(), 0);
        EXPECT_FALSE(curve.Point(0).has_value());
    }
    curve.SetSource(nullptr, 0, 4);
    EXPECT_FALSE(curve.IsActive());
}

TEST_F(MatrixCurve, ExtentCountsValidValuesAndAppliesFactorsAndMerge) {
    t_mwarraygraph curve(&matrix, 0, 4);
    struct Case {
        double xFactor, yFactor;
        int merge;
        t_drawobject::Range start, expected;
    };
    const Case cases[] = {
        // Valid y: 2, -3, 5 at x 0, 144, 216; x 72 (stale y) and 288 (never measured) are out.
        {1, 1, 0, {-1000, 1000, -1000, 1000}, {0, 216, -3, 5}},
        {1, 1, 1, {-50, 50, 1, 2}, {-50, 216, -3, 5}},
        {1, 1, 1, {10, 20, -10, 10}, {0, 216, -10, 10}},
        {1.0 / 3600, -2, 0, {}, {0, 0.06, -10, 6}},
    };
    for (const Case& c : cases) {
        curve.xFactor = c.xFactor;
        curve.yFactor = c.yFactor;
        t_drawobject::Range r = c.start;
        EXPECT_EQ(curve.Extent(r, c.merge), 3);
        EXPECT_DOUBLE_EQ(r.xMinimum, c.expected.xMinimum);
        EXPECT_DOUBLE_EQ(r.xMaximum, c.expected.xMaximum);
        EXPECT_DOUBLE_EQ(r.yMinimum, c.expected.yMinimum);
        EXPECT_DOUBLE_EQ(r.yMaximum, c.expected.yMaximum);
    }

    // An invalid x cell at a valid y holds no position and stays out of the x range.
    matrix.Cell(0, 3)->Invalidate();
    curve.xFactor = curve.yFactor = 1;
    t_drawobject::Range r;
    EXPECT_EQ(curve.Extent(r, 0), 3);
    EXPECT_DOUBLE_EQ(r.xMaximum, 144);
    EXPECT_DOUBLE_EQ(r.yMaximum, 5);
}

TEST_F(MatrixCurve, ExtentWithoutXValuesAndWithoutData) {
    t_mwarraygraph curve(&matrix, -1, 4);
    curve.SetXGrid(100, -10); // x falls with the index: the range must still be ordered
    t_drawobject::Range r;
    EXPECT_EQ(curve.Extent(r, 0), 3);
    EXPECT_DOUBLE_EQ(r.xMinimum, 60);
    EXPECT_DOUBLE_EQ(r.xMaximum, 100);

    const t_drawobject::Range given{1, 2, 3, 4};
    t_mwarraygraph empty(&matrix, 0, 3); // column 3: all invalid
    t_mwarraygraph inactive;
    for (const t_mwarraygraph* c : {&empty, &inactive}) {
        r = given;
        EXPECT_EQ(c->Extent(r, 1), 0);
        EXPECT_DOUBLE_EQ(r.xMinimum, 1);
        EXPECT_DOUBLE_EQ(r.yMaximum, 4);
        EXPECT_EQ(c->Extent(r, 0), 0);
        EXPECT_DOUBLE_EQ(r.xMinimum, 0);
        EXPECT_DOUBLE_EQ(r.yMaximum, 0);
    }
}

TEST(ArrayCurve, ArraysWithCountAndShorterXArray) {
    const std::vector<MeasuredValue> y = {Valid(1), Invalid(9), Valid(4), Valid(-2)};
    const std::vector<MeasuredValue> x = {Valid(10), Valid(20), Valid(30)};
    t_mwarraygraph curve(5, 0.5);
    curve.SetArrays(y);
    EXPECT_EQ(curve.PointCount(), 4);
    EXPECT_DOUBLE_EQ(curve.Point(3)->x, 6.5);
    curve.SetArrays(y, x);
    EXPECT_EQ(curve.PointCount(), 3) << "never read past the shorter array";
    t_drawobject::Range r;
    EXPECT_EQ(curve.Extent(r, 0), 2);
    EXPECT_DOUBLE_EQ(r.xMinimum, 10);
    EXPECT_DOUBLE_EQ(r.xMaximum, 30);
    EXPECT_DOUBLE_EQ(r.yMinimum, 1);
    EXPECT_DOUBLE_EQ(r.yMaximum, 4);
}

TEST(ArrayCurve, CloneKeepsClassCaptionAndSourceAssignKeepsOwnSource) {
    t_messwertmatrix a(2, 3), b(2, 3);
    t_mwarraygraph curve(&a, 0, 1);
    curve.caption = "Mittelwerte";
    curve.SetMarker(2, 4, 0xFF);
    curve.SetLine(1, 2, 0xFF00, true);

    const auto clone = curve.Clone();
    const auto* copy = dynamic_cast<const t_mwarraygraph*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->caption, "Mittelwerte");
    EXPECT_EQ(copy->Matrix(), &a);
    EXPECT_EQ(copy->MarkerStyle(), 2);
    EXPECT_EQ(copy->ToText(), curve.ToText());

    t_mwarraygraph other(&b, 0, 1);
    other.Assign(curve);
    EXPECT_EQ(other.Matrix(), &b) << "a copied style must not re-point a series at another matrix";
    EXPECT_EQ(other.caption, "Mittelwerte");
    EXPECT_EQ(other.MarkerSize(), 4);
}

TEST(ArrayCurve, MarkerValuesOutsideTheirRangeAreIgnored) {
    t_messgraph curve;
    EXPECT_EQ(curve.MarkerSize(), 3);
    EXPECT_TRUE(curve.SetMarker(6, 5, kColourNone));
    EXPECT_FALSE(curve.SetMarker(7, 0, -1));
    EXPECT_FALSE(curve.SetMarker(-1, -3, -2));
    EXPECT_EQ(curve.MarkerStyle(), 6);
    EXPECT_EQ(curve.MarkerSize(), 5);
    EXPECT_EQ(curve.MarkerFill(), kColourNone);
}

TEST(PlainCurve, PointsFromRealArrays) {
    const float xs[] = {1, 2, 3};
    const float ys[] = {4, NAN, -1};
    t_messgraph curve;
    EXPECT_FALSE(curve.IsActive());
    curve.SetPoints(std::span<const float>(xs), std::span<const float>(ys));
    EXPECT_EQ(curve.PointSource(), 1);
    EXPECT_FALSE(curve.Point(1)->valid);
    t_drawobject::Range r;
    EXPECT_EQ(curve.Extent(r, 0), 2);
    EXPECT_DOUBLE_EQ(r.xMaximum, 3);
    EXPECT_DOUBLE_EQ(r.yMinimum, -1);
}

TEST(GrafikGroup, ApplyStyleAndMembershipMoves) {
    t_grafikgroup positive(t_pen{2, 2, 0xFF0000}), negative;
    t_mwarraygraph a, b;
    EXPECT_FALSE(positive.Attach(nullptr));
    EXPECT_FALSE(positive.Attach(&positive));
    EXPECT_TRUE(positive.Attach(&a));
    EXPECT_TRUE(positive.Attach(&b));
    EXPECT_TRUE(positive.Attach(&a)); // no duplicate
    EXPECT_EQ(positive.Members().size(), 2u);

    int changes = 0;
    a.SetOnChange([&](t_drawobject&) { ++changes; });
    positive.SetVisible(false);
    positive.ApplyStyleToMembers();
    EXPECT_EQ(*a.Pen(), (t_pen{2, 2, 0xFF0000}));
    EXPECT_EQ(*b.Pen(), (t_pen{2, 2, 0xFF0000}));
    EXPECT_TRUE(a.IsVisible());
    EXPECT_EQ(changes, 1);
    positive.ApplyStyleToMembers(true);
    EXPECT_FALSE(a.IsVisible());
    EXPECT_EQ(changes, 1);

    EXPECT_TRUE(negative.Attach(&b));
    EXPECT_EQ(b.Group(), &negative);
    EXPECT_EQ(positive.Members(), std::vector<t_2dgrafikobject*>{&a});
    EXPECT_FALSE(positive.Detach(&b));
    EXPECT_TRUE(negative.Detach(&b));
    EXPECT_EQ(b.Group(), nullptr);
}

TEST(GrafikGroup, EitherSideMayBeDestroyedFirst) {
    {
        t_grafikgroup group;
        auto member = std::make_unique<t_mwarraygraph>();
        auto other = std::make_unique<t_lineargraph>();
        group.Attach(member.get());
        group.Attach(other.get());
        member.reset();
        EXPECT_EQ(group.Members(), std::vector<t_2dgrafikobject*>{other.get()});
        group.ApplyStyleToMembers(true);
    }
    {
        t_mwarraygraph member;
        {
            auto group = std::make_unique<t_grafikgroup>();
            group->Attach(&member);
            group.reset();
        }
        EXPECT_EQ(member.Group(), nullptr);
        t_grafikgroup later;
        EXPECT_TRUE(later.Attach(&member));
    }
    {
        // Two groups that contain each other: destroying either leaves the other clean.
        auto a = std::make_unique<t_grafikgroup>();
        auto b = std::make_unique<t_grafikgroup>();
        a->Attach(b.get());
        b->Attach(a.get());
        a.reset();
        EXPECT_TRUE(b->Members().empty());
        EXPECT_EQ(b->Group(), nullptr);
    }
}

TEST(GridObject, SettingsRoundTripAndStrictSevenItems) {
    using Mode = t_gridobject::ModeOf;
    using Distance = t_gridobject::DistanceKind;
    ScratchIni ini;
    t_gridobject grid;
    EXPECT_EQ(grid.GetStyle(t_drawobject::StyleIndex::PenColourIndex), 4);
    EXPECT_DOUBLE_EQ(grid.Distance(Distance::DistanceX), 10);
    grid.SetAnchor(Mode::X, 2.5);
    grid.SetDistance(Mode::X, 0.00001);
    grid.SetDistance(Mode::Y, 15);
    grid.SetDistanceMode(Mode::X, 2);
    grid.SetDistanceMode(Mode::Y, 1);
    grid.SetDistanceMode(Mode::Show, 2);
    grid.SetDistanceMode(Mode::Show, 3); // ignored
    grid.SetLine(2, 1, 0x808000, true);
    grid.Save(*ini.Store(), "Raster");

    t_gridobject read;
    ASSERT_TRUE(read.Load(*ini.Store(), "Raster"));
    EXPECT_DOUBLE_EQ(read.Distance(Distance::AnchorX), 2.5);
    EXPECT_DOUBLE_EQ(read.Distance(Distance::AnchorY), 0);
    EXPECT_DOUBLE_EQ(read.Distance(Distance::DistanceX), 0.00001);
    EXPECT_DOUBLE_EQ(read.Distance(Distance::DistanceY), 15);
    EXPECT_EQ(read.DistanceMode(Mode::X), 2);
    EXPECT_EQ(read.DistanceMode(Mode::Y), 1);
    EXPECT_EQ(read.DistanceMode(Mode::Show), 2);
    EXPECT_EQ(*read.Pen(), (t_pen{2, 1, 0x808000}));

    struct Case {
        const char* param2;
        bool taken;
        double xAnchor;
        int showMode, yMode;
    };
    const Case cases[] = {
        {"1,2,3,4,1,1", false, 0, 0, 0},     // six items: nothing, not even the pen
        {"1,2,3,4,1,1,1,1", false, 0, 0, 0}, // eight items
        {"7,2,3,4,1,0,2", true, 7, 1, 2},
        {"x,2,3,4,5,0,q", true, 0, 0, 0}, // unreadable and out-of-range items keep
    };
    for (const Case& c : cases) {
        ScratchIni caseIni;
        caseIni.Write(std::string("[Grafik]\nRaster-Param1=0,1,,3,2,255\nRaster-Param2=") +
                      c.param2 + "\n");
        t_gridobject g;
        EXPECT_EQ(g.Load(*caseIni.Store(), "Raster"), c.taken) << c.param2;
        EXPECT_DOUBLE_EQ(g.Distance(t_gridobject::DistanceKind::AnchorX), c.xAnchor) << c.param2;
        EXPECT_EQ(g.DistanceMode(t_gridobject::ModeOf::Show), c.showMode) << c.param2;
        EXPECT_EQ(g.DistanceMode(t_gridobject::ModeOf::Y), c.yMode) << c.param2;
        EXPECT_EQ(g.GetStyle(t_drawobject::StyleIndex::PenStyle), c.taken ? 3 : 0) << c.param2;
    }
}

TEST(LinearGraph, SettingsAndRedrawOnlyOnChange) {
    ScratchIni ini;
    t_lineargraph line(t_pen{1, 2, 0xFF});
    int redraws = 0;
    line.SetOnRedraw([&](t_drawobject&) { ++redraws; });
    line.SetSlope(0.0);
    line.SetVertical(false);
    EXPECT_EQ(redraws, 0);
    line.SetSlope(-1.5);
    line.SetIntercept(12.25);
    line.SetVertical(true);
    EXPECT_EQ(redraws, 3);
    line.Save(*ini.Store(), "Gerade");

    t_lineargraph read;
    int readRedraws = 0;
    read.SetOnRedraw([&](t_drawobject&) { ++readRedraws; });
    ASSERT_TRUE(read.Load(*ini.Store(), "Gerade"));
    EXPECT_DOUBLE_EQ(read.Slope(), -1.5);
    EXPECT_DOUBLE_EQ(read.Intercept(), 12.25);
    EXPECT_TRUE(read.IsVertical());
    EXPECT_EQ(*read.Pen(), (t_pen{1, 2, 0xFF}));
    EXPECT_EQ(readRedraws, 1);
    ASSERT_TRUE(read.Load(*ini.Store(), "Gerade"));
    EXPECT_EQ(readRedraws, 1) << "reading the same values again is no change";

    ini.Write("[Grafik]\nGerade=3,4\n");
    EXPECT_FALSE(read.Load(*ini.Store(), "Gerade"));
    EXPECT_DOUBLE_EQ(read.Slope(), -1.5);
}

} // namespace
