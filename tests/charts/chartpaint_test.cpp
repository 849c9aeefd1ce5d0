/*
 * Tests that draw a t_2dgrafik onto a RecordingCanvas and check the recorded calls. They cover the
 * order of drawing by pen colour, clipping of curves and series to the plot, and per-pixel
 * reduction keeping each column's extremes. They also cover label spacing and formatting, tick
 * direction, grid positions and markers. The fixture fixes both axes so data values map to known
 * pixels: 4 pixels per x unit and 15 per y unit, with y −10 on the bottom edge at pixel 320. Most
 * tests add series or curves, call Draw, then filter canvas.Calls() by op, pen colour and
 * coordinates; the last one checks t_generalgraph alone and inside a chart.
 */
#include "charts/grafik.h"
#include "charts/messgraph.h"
#include "platform/fake/recordingcanvas.h"
#include "values/xycollection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

using platform::fake::RecordingCanvas;
using Op = RecordingCanvas::Op;

// A 400 × 300 plot at (50, 20) showing x 0 … 100 and y −10 … 10.
struct ChartFixture : ::testing::Test {
    ChartFixture() {
        chart.SetMargins(50, 20);
        chart.SetAxisLengths(400, 300);
        // Forty pixels per step of 10 from origin 0 spread 0…100 over the 400-pixel x axis; the
        // grid test below expects labelled steps at 0, 50 and 100.
        chart.SetAxisScale(0, 0, true, 5, 40, 10, 0);
        // Thirty pixels per step of 2 from −10 spread −10…10 over the 300-pixel y axis, so y 0
        // sits at 320 − 10 × 15 = 170.
        chart.SetAxisScale(1, 0, true, 5, 30, 2, -10);
    }
    // Right and bottom lie one beyond 50 + 400 and 20 + 300, so points on the edges x 450 and y
    // 320 still pass Contains.
    platform::CanvasRect Plot() const { return {50, 20, 451, 321}; }

    // Adds one failure per point outside the plot and prints that point's coordinates.
    void ExpectInsidePlot(const RecordingCanvas::Call& call) const {
        for (const platform::CanvasPoint& p : call.points)
            EXPECT_TRUE(Plot().Contains(p.x, p.y)) << p.x << "," << p.y;
    }

    t_2dgrafik chart;
    RecordingCanvas canvas;
};

TEST_F(ChartFixture, DrawsAxesThenGridThenCurvesThenExtraObjects) {
    chart.grid.SetLine(0, 1, 0x000080, true);
    chart.SetCurveCount(1);
    chart.Curve(1)->SetLine(0, 1, 0x0000FF, true);
    chart.Curve(1)->SetSlope(0.1);
    std::vector<double> xs{0, 50, 100}, ys{-5, 5, 0};
    // The green pen makes this series' calls recognisable among the recorded ones.
    t_messgraph series(t_pen{0, 1, 0x00FF00});
    series.SetPoints(xs, ys);
    // The chart is handed only a pointer, so the series must outlive each Draw.
    chart.AddExtra(&series);

    chart.Draw(canvas, true);

    // The colour of each drawing call tells who drew it; the sequence of owners must be
    // axes (black), grid, curve, series, each once.
    std::vector<std::uint32_t> owners;
    // Collapses runs of one colour into a single entry, so a colour that returns after another
    // would show up twice and fail the comparison; text calls are left out.
    for (const auto& call : canvas.Calls()) {
        if (call.op == Op::Text) continue;
        if (owners.empty() || owners.back() != call.pen.colour) owners.push_back(call.pen.colour);
    }
    EXPECT_EQ(owners, (std::vector<std::uint32_t>{0x000000, 0x000080, 0x0000FF, 0x00FF00}));
    // The tools are the caller's again afterwards.
    EXPECT_EQ(canvas.Pen(), platform::CanvasPen{});
}

TEST_F(ChartFixture, CurvesAndLinesStayInsideThePlot) {
    // Points far outside, NaN and infinity among them: what is drawn lies in the plot, and
    // the segments that cross its edge are cut there.
    std::vector<double> xs{-50, 10, 20, 30, 40, 60, 80, 150, 90, 95};
    // 1e9, NaN and infinity must not put any polyline point outside the plot.
    std::vector<double> ys{0, 5, 1e9, NAN, 3, INFINITY, -4, 0, -30, 2};
    t_messgraph series;
    series.SetPoints(xs, ys);
    series.SetMarker(2, 3, 0xFFFFFF);
    chart.AddExtra(&series);
    chart.SetCurveCount(1);
    chart.Curve(1)->SetVisible(true);
    chart.Curve(1)->SetSlope(1); // leaves through the top
    chart.Draw(canvas, true);

    int lines = 0;
    for (const auto& call : canvas.Calls()) {
        if (call.op != Op::Polyline && call.op != Op::Line && call.op != Op::Rectangle) continue;
        if (call.pen.colour != 0) continue; // the series and curve are black too: all checked
        // The X axis lies along y 320 and the Y axis along x 50, so calls starting there are taken
        // as axes.
        if (call.points.front().y == 320 || call.points.front().x == 50) continue; // axes
        ++lines;
    }
    EXPECT_GT(lines, 0);
    for (const auto& call : canvas.Calls()) {
        if (call.op == Op::Polyline) ExpectInsidePlot(call);
    }
    // The segment from (-50, 0) to (10, 5) enters at the left edge, x = 0 → pixel 50.
    bool entersAtLeftEdge = false;
    // From x −50 to 10 is 60 units; x 0 is 50/60 of the way, at y ≈ 4.17, which is pixel x 50 + 0
    // × 4 = 50 and y about 320 − 14.17 × 15 ≈ 107.
    for (const auto& call : canvas.Calls())
        if (call.op == Op::Polyline && call.points.front().x == 50) entersAtLeftEdge = true;
    EXPECT_TRUE(entersAtLeftEdge);
}

TEST_F(ChartFixture, ReductionPerPixelColumnKeepsEveryExtreme) {
    // 7280 positions over 400 pixels, with single-point spikes that must survive.
    std::vector<double> xs, ys;
    for (int i = 0; i < 7280; ++i) {
        xs.push_back(i * 100.0 / 7279);
        // Amplitude 8 plus spikes of +1.9 every 997 samples and −1.7 every 1301 stays within
        // −9.7…9.9, inside the y range, so clipping never hides a spike; i = 0 gets both.
        ys.push_back(8 * std::sin(i * 0.05) + (i % 997 == 0 ? 1.9 : 0) - (i % 1301 == 0 ? 1.7 : 0));
    }
    t_messgraph series;
    series.SetPoints(xs, ys);
    chart.AddExtra(&series);

    // Draws into a fresh canvas with reducePerPixel as asked, then sets the static flag back to
    // true for later draws. Returns, per pixel column, the lowest and highest y over all polylines
    // of three or more points, and counts their vertices.
    auto extremes = [&](bool reduce, size_t& vertices) {
        t_messgraph::reducePerPixel = reduce;
        RecordingCanvas c;
        chart.Draw(c, true);
        t_messgraph::reducePerPixel = true;
        std::map<int, std::pair<int, int>> columns;
        vertices = 0;
        for (const auto& call : c.Calls()) {
            // Polylines of fewer than three points count neither towards the columns nor towards
            // the vertex total.
            if (call.op != Op::Polyline || call.points.size() < 3) continue;
            vertices += call.points.size();
            for (const auto& p : call.points) {
                // A new column starts with this point's y as both its minimum and maximum.
                auto [it, fresh] = columns.try_emplace(p.x, p.y, p.y);
                it->second.first = std::min(it->second.first, p.y);
                it->second.second = std::max(it->second.second, p.y);
            }
        }
        return columns;
    };
    size_t full = 0, reduced = 0;
    const auto all = extremes(false, full);
    const auto cut = extremes(true, reduced);
    // Both drawings must reach the same lowest and highest pixel in every column, spikes included.
    EXPECT_EQ(all, cut);
    // At most four vertices per column over the 401 columns from x 50 to 450.
    EXPECT_LE(reduced, 4u * 401u);
    // Without reduction more than 5000 vertices are drawn, so the bound above shows a real
    // reduction.
    EXPECT_GT(full, 5000u);
}

TEST_F(ChartFixture, LabelsDoNotOverlapAndShowNoBinaryNoise) {
    // Forty steps of 0.1 cover the 400-pixel axis, 0 to 4.
    chart.SetAxisScale(0, 1, true, 1, 10, 0.1, 0); // a label at every tick, 10 pixels apart
    // Labels fall every five steps of 0.02 from 0.1.
    chart.SetAxisScale(1, 1, true, 5, 30, 0.02, 0.1);
    chart.Draw(canvas, true);
    std::vector<std::pair<int, int>> xSpans;
    for (const auto& call : canvas.Calls()) {
        if (call.op != Op::Text) continue;
        EXPECT_LE(call.text.size(), 8u) << call.text; // " 0.3 ", never 0.30000000000000004
        // Texts below the X axis at y 320 are x labels; each spans from its x to x plus its width
        // on this canvas.
        if (call.points[0].y > 320) {
            const int width = canvas.TextExtent(call.text).width;
            xSpans.emplace_back(call.points[0].x, call.points[0].x + width);
        }
    }
    ASSERT_GT(xSpans.size(), 3u);
    // Every pair is compared, so an overlap between labels that are not neighbours is caught too.
    for (size_t i = 1; i < xSpans.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            const bool apart =
                xSpans[i].first >= xSpans[j].second || xSpans[i].second <= xSpans[j].first;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    const auto texts = canvas.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), " 0.3 "), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), " 0.2 "), texts.end()); // y: 0.1 + 5 × 0.02
}

TEST_F(ChartFixture, TicksAtThePlotEdgePointAwayFromIt) {
    // Cross X = cross Y = 0: X ticks run from the axis (y 320) downwards, Y ticks from the
    // axis (x 50) to the left; with the crossing at the far edges the other way round.
    for (bool farEdges : {false, true}) {
        // 400 and 300 equal the axis lengths; the X axis is then expected at the top (y 20) and
        // the Y axis on the right (x 450).
        if (farEdges) chart.SetCross(400, 300);
        canvas.Clear();
        chart.Draw(canvas, true);
        const int xAxisY = farEdges ? 20 : 320, yAxisX = farEdges ? 450 : 50;
        int xTicks = 0, yTicks = 0;
        for (const auto& call : canvas.Calls()) {
            if (call.op != Op::Line) continue;
            const auto a = call.points[0], b = call.points[1];
            // A vertical line of at most 8 pixels with one end on the X axis counts as an X tick.
            if (a.x == b.x && (a.y == xAxisY || b.y == xAxisY) && std::abs(b.y - a.y) <= 8) {
                ++xTicks;
                // At the near edge the upper end is on the axis, so the tick runs down; at the far
                // edge the lower end is, so it runs up; either way it points away from the plot.
                EXPECT_EQ(farEdges ? std::max(a.y, b.y) : std::min(a.y, b.y), xAxisY);
            }
            // A horizontal line of at most 16 pixels with one end on the Y axis counts as a Y
            // tick.
            if (a.y == b.y && std::max(a.x, b.x) - std::min(a.x, b.x) <= 16 &&
                (a.x == yAxisX || b.x == yAxisX)) {
                ++yTicks;
                EXPECT_EQ(farEdges ? std::min(a.x, b.x) : std::max(a.x, b.x), yAxisX);
            }
        }
        EXPECT_GT(xTicks, 5);
        EXPECT_GT(yTicks, 5);
    }
}

TEST_F(ChartFixture, NothingOfTheAxesIsDrawnWhenTheCrossingLiesOutside) {
    // 500 lies beyond the 400-pixel x axis; then not even a label is drawn.
    chart.SetCross(500, 0);
    chart.Draw(canvas, true);
    EXPECT_TRUE(canvas.Texts().empty());
}

TEST_F(ChartFixture, GridSkipsTheAxisLineAndHonoursAZeroDistance) {
    chart.grid.SetLine(0, 1, 0x000080, true);
    chart.grid.SetDistanceMode(0, 1); // every labelled X step: 0, 50, 100 → 50 (0 is the axis)
    chart.grid.SetDistanceMode(1, 1); // y −10, 0, 10 → −10 lies on the X axis
    chart.Draw(canvas, true);
    std::vector<int> verticals, horizontals;
    for (const auto& call : canvas.Calls()) {
        if (call.op != Op::Line || call.pen.colour != 0x000080) continue;
        if (call.points[0].x == call.points[1].x)
            verticals.push_back(call.points[0].x);
        else
            horizontals.push_back(call.points[0].y);
    }
    // 50 + 50 × 4 = 250 and 50 + 100 × 4 = 450; x 0 at pixel 50 is the Y axis itself.
    EXPECT_EQ(verticals, (std::vector<int>{250, 450}));
    // y 0 gives 320 − 10 × 15 = 170 and y 10 gives 20, in rising value order; y −10 at 320 is the
    // X axis.
    EXPECT_EQ(horizontals, (std::vector<int>{170, 20}));

    canvas.Clear();
    // With a zero x distance every grid line drawn must be horizontal.
    chart.grid.SetDistance(0, 0);
    chart.Draw(canvas, true);
    for (const auto& call : canvas.Calls())
        if (call.op == Op::Line && call.pen.colour == 0x000080) {
            EXPECT_NE(call.points[0].x, call.points[1].x);
        }
}

TEST_F(ChartFixture, MarkersForPenWidthZeroAndBreaksAtInvalidPoints) {
    // ys[1] is never stored, which leaves an invalid value between two valid ones.
    std::vector<MeasuredValue> ys(3);
    ys[0].Store(1.0);
    ys[2].Store(3.0);
    t_mwarraygraph series(10, 20);
    series.SetArrays(ys);
    chart.AddExtra(&series);

    chart.Draw(canvas, true);
    // Counts black two-point polylines.
    int polylines = 0;
    for (const auto& call : canvas.Calls())
        polylines += call.op == Op::Polyline && call.pen.colour == 0 && call.points.size() == 2;
    EXPECT_EQ(polylines, 1); // one line over the gap

    // With breakAtInvalid the gap splits the line, and pen width 0 draws markers only.
    series.breakAtInvalid = true;
    series.SetLine(0, 1, 0, true);
    series.SetStyle(1, 0); // pen width 0: markers only
    canvas.Clear();
    chart.Draw(canvas, true);
    int pixels = 0;
    for (const auto& call : canvas.Calls()) {
        EXPECT_FALSE(call.op == Op::Polyline && call.points.size() == 2 && call.points[0].x > 60);
        pixels += call.op == Op::Pixel;
    }
    // One pixel for each of the two stored values.
    EXPECT_EQ(pixels, 2);
}

} // namespace

namespace {

TEST(GeneralGraph, CollectionPointsDrawAndGiveTheirRangeAndCopiesOwnTheirs) {
    t_generalgraph graph;
    // With no points the graph reports itself inactive.
    EXPECT_FALSE(graph.IsActive());
    graph.Collection().AddPoint(10, -2);
    graph.Collection().AddPoint(20, 7);
    // Clearing flag 0 on the third point makes Extent and drawing leave it out.
    graph.Collection().AddPoint(30, 99)->SetFlag(0, false);
    t_drawobject::Range range;
    // Extent returns the number of points it used, 2, so 99 does not reach yMaximum and x 30 does
    // not reach xMaximum.
    EXPECT_EQ(graph.Extent(range, 0), 2);
    EXPECT_DOUBLE_EQ(range.xMaximum, 20);
    EXPECT_DOUBLE_EQ(range.yMinimum, -2);
    EXPECT_DOUBLE_EQ(range.yMaximum, 7);

    const auto copy = graph.Clone();
    // The clone still counting 3 after the original releases its collection shows that it holds
    // its own points.
    graph.ReleaseCollection();
    EXPECT_EQ(static_cast<t_generalgraph&>(*copy).PointCount(), 3);

    t_2dgrafik chart;
    chart.SetAxisScale(0, 0, true, 5, 10, 1, 0);
    chart.SetAxisScale(1, 0, true, 5, 10, 1, -5);
    chart.AddExtra(static_cast<t_generalgraph*>(copy.get()));
    RecordingCanvas canvas;
    chart.Draw(canvas, true);
    int lines = 0;
    for (const auto& call : canvas.Calls())
        lines += call.op == Op::Polyline && call.points.size() == 2;
    EXPECT_EQ(lines, 1); // the invalid point is left out
}

} // namespace
