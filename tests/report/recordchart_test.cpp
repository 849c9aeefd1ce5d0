#include "report/recordchart.h"

#include "charts/grafik.h"
#include "charts/messgraph.h"
#include "platform/fake/recordingcanvas.h"
#include "report/reportheader.h"
#include "reportrecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace {

using platform::fake::RecordingCanvas;
using Op = RecordingCanvas::Op;
using PenKey = std::tuple<int, int, std::uint32_t>; // style, width, colour

PenKey keyOf(const platform::CanvasPen& pen) {
    return {static_cast<int>(pen.style), pen.width, pen.colour};
}

// Eight positions, three cycles; readings that differ per cycle and direction, so every series
// of every view holds values.
std::unique_ptr<t_kivdaten> measured(bool bidirectional, int cycles) {
    return MeasuredRecord(ChannelTemplate(8, cycles).Unidirectional(!bidirectional),
                          [](int k, int p, int d) -> std::optional<double> {
                              return 3.0 * std::sin(p) + 0.7 * k + (d == 0 ? 1.5 : -1.0);
                          });
}

struct Case {
    int standard, view;
};
// Every view the evaluation menu offers.
const Case kViews[] = {{1, 1}, {1, 0}, {2, 1}, {2, 0}, {3, 1},
                       {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 0}};

// What a chart with its legend paints: the pens of the curves in the plot and of the legend's
// samples, right of the plot.
struct Painted {
    std::set<PenKey> curves, samples;
    size_t legendEntries = 0;
    std::vector<std::string> captions;
};

Painted paint(t_kivdaten& record, const Case& c) {
    record.SetParameter(t_kivdaten::ParameterKind::Standard, c.standard);
    record.SetParameter(t_kivdaten::ParameterKind::ChartView, c.view);
    t_2dgrafik chart;
    RecordChart recordChart(chart, record, 0);
    recordChart.Layout(1000, 600, true);
    recordChart.SelectSeries();
    recordChart.Scale();
    chart.border.SetVisible(false); // its frame is a polyline too
    RecordingCanvas canvas;
    recordChart.Paint(canvas, 1000, 600);
    Painted painted;
    const int plotRight = chart.Position(t_2dgrafikdaten::XRight);
    for (const RecordingCanvas::Call& call : canvas.Calls()) {
        if (call.op == Op::Polyline) painted.curves.insert(keyOf(call.pen));
        // A sample is a long horizontal line (a marker's arms are short).
        if (call.op == Op::Line && call.points[0].x > plotRight &&
            call.points[0].y == call.points[1].y && call.points[1].x - call.points[0].x >= 20)
            painted.samples.insert(keyOf(call.pen));
    }
    painted.legendEntries = recordChart.LegendEntries().size();
    for (const t_2dgrafikobject* entry : recordChart.LegendEntries())
        painted.captions.push_back(SeriesCaption(*entry));
    return painted;
}

} // namespace

// Every drawn curve has its legend entry and every entry a curve, in each view of each standard,
// for a measurement in both directions, one in one direction, and one of a single cycle; the
// legends of the chart pages and the report (LegendSeries) are the same list.
TEST(RecordChart, LegendListsExactlyTheDrawnSeries) {
    for (const auto& [bidirectional, cycles] : {std::pair{true, 3}, {false, 3}, {true, 1}}) {
        auto record = measured(bidirectional, cycles);
        for (const Case& c : kViews) {
            SCOPED_TRACE(::testing::Message()
                         << "standard " << c.standard << " view " << c.view
                         << (bidirectional ? " both" : " one way") << " cycles " << cycles);
            const Painted painted = paint(*record, c);
            // A one-way measurement has nothing for the negative direction and the backlash.
            const bool nothing = !bidirectional && c.standard == 3 && c.view >= 4;
            EXPECT_EQ(painted.curves.empty(), nothing);
            EXPECT_EQ(painted.curves, painted.samples);
            EXPECT_EQ(painted.legendEntries, painted.curves.size());

            t_2dgrafik chart;
            RecordChart recordChart(chart, *record, 0);
            recordChart.SelectSeries();
            EXPECT_EQ(LegendSeries(*record, 0), recordChart.LegendEntries());
        }
    }
}

// The negative direction and the reversal of a one-way measurement do not exist: neither drawn
// nor listed.
TEST(RecordChart, OneWayMeasurementHasNoNegativeDirectionOrReversal) {
    auto record = measured(false, 3);
    const t_kivscandaten& channel = *record->Channel(0);
    for (const Case& c : kViews) {
        SCOPED_TRACE(::testing::Message() << "standard " << c.standard << " view " << c.view);
        record->SetParameter(t_kivdaten::ParameterKind::Standard, c.standard);
        record->SetParameter(t_kivdaten::ParameterKind::ChartView, c.view);
        for (const t_2dgrafikobject* s : DrawnSeries(*record, 0)) {
            EXPECT_NE(s->Group(), &channel.Group(1));
            for (int number : {t_kivscandaten::MeanNegative, t_kivscandaten::ReversalSpan,
                               t_kivscandaten::SignedReversal, t_kivscandaten::NegativeHigh,
                               t_kivscandaten::NegativeLow, t_kivscandaten::ReversalBandHigh})
                EXPECT_NE(s, channel.ChartSeries(number)) << number;
        }
    }
}

// The default lines: no two series of a view alike in colour, line kind and marker, and a kind
// per meaning — readings thin, means solid and wider, bands dashed.
TEST(RecordChart, DefaultStylesTellEverySeriesOfAViewApart) {
    auto record = measured(true, 3);
    for (const Case& c : kViews) {
        SCOPED_TRACE(::testing::Message() << "standard " << c.standard << " view " << c.view);
        record->SetParameter(t_kivdaten::ParameterKind::Standard, c.standard);
        record->SetParameter(t_kivdaten::ParameterKind::ChartView, c.view);
        std::set<std::tuple<int, int, int>> looks; // colour, pen style, marker
        std::set<std::uint32_t> colourAndKind;
        const auto entries = LegendSeries(*record, 0);
        for (const t_2dgrafikobject* s : entries) {
            const auto* curve = dynamic_cast<const t_messgraph*>(s);
            ASSERT_NE(curve, nullptr);
            looks.insert({s->GetStyle(t_drawobject::StyleIndex::PenColour),
                          s->GetStyle(t_drawobject::StyleIndex::PenStyle), curve->MarkerStyle()});
        }
        EXPECT_EQ(looks.size(), entries.size());
    }
    const t_kivscandaten& channel = *record->Channel(0);
    using Style = t_drawobject::StyleIndex;
    const t_mwarraygraph* reading = channel.CycleChartSeries(1, 0);
    EXPECT_EQ(reading->GetStyle(Style::PenWidth), 1);
    for (int mean :
         {t_kivscandaten::MeanPositive, t_kivscandaten::MeanNegative, t_kivscandaten::MeanAll}) {
        EXPECT_EQ(channel.ChartSeries(mean)->GetStyle(Style::PenStyle), 0);
        EXPECT_EQ(channel.ChartSeries(mean)->GetStyle(Style::PenWidth), 2);
        EXPECT_NE(channel.ChartSeries(mean)->MarkerStyle(), 0);
    }
    for (int band : {t_kivscandaten::PositiveHigh, t_kivscandaten::NegativeLow})
        EXPECT_NE(channel.ChartSeries(band)->GetStyle(Style::PenStyle), 0);
}

// Fitted to what is drawn: every curve inside the axes, the x axis over the positions rather
// than ten times their span; an automatic fit leaves nothing to undo, the operator's Fit does.
TEST(RecordChart, ScaleFitsTheDrawnSeriesAndFitCanBeUndone) {
    auto record = measured(true, 3);
    record->SetParameter(t_kivdaten::ParameterKind::Standard, 3);
    record->SetParameter(t_kivdaten::ParameterKind::ChartView, 1);
    t_2dgrafik chart;
    RecordChart recordChart(chart, *record, 0);
    recordChart.Layout(800, 500, false);
    recordChart.SelectSeries();
    recordChart.Scale();
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    ASSERT_TRUE(recordChart.DrawnExtent(xMin, xMax, yMin, yMax));
    const auto valueAt = [&](const t_2dgrafikachse& a, int pixel) { return a.PixelToValue(pixel); };
    const int xLength = chart.xAxis.UsableLength(), yLength = chart.yAxis.UsableLength();
    EXPECT_LE(valueAt(chart.xAxis, 0), xMin);
    EXPECT_GE(valueAt(chart.xAxis, xLength), xMax);
    EXPECT_LT(valueAt(chart.xAxis, xLength), xMin + 1.2 * (xMax - xMin));
    EXPECT_LE(valueAt(chart.yAxis, 0), yMin);
    EXPECT_GE(valueAt(chart.yAxis, yLength), yMax);
    EXPECT_FALSE(chart.xAxis.CanUndo());
    EXPECT_FALSE(chart.yAxis.CanUndo());

    // The operator zooms, then fits: undo brings the zoom back, restore the fit.
    chart.yAxis.SetRealParam(t_grafikachse::Step, chart.yAxis.StepValue() / 4);
    const double zoomedStep = chart.yAxis.StepValue();
    const double fittedStep = [&] {
        recordChart.Fit();
        return chart.yAxis.StepValue();
    }();
    EXPECT_NE(fittedStep, zoomedStep);
    chart.ScaleCommand(t_2dgrafik::UndoScale, true, true);
    EXPECT_EQ(chart.yAxis.StepValue(), zoomedStep);
    chart.ScaleCommand(t_2dgrafik::RestoreScale, true, true);
    EXPECT_EQ(chart.yAxis.StepValue(), fittedStep);
}
