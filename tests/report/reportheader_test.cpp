#include "report/reportheader.h"

#include "charts/messgraph.h"
#include "platform/fake/recordingcanvas.h"
#include "report/drawcommands.h"
#include "reportrecord.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::fake::RecordingCanvas;
using Op = RecordingCanvas::Op;

ReportHeaderFields someFields() {
    ReportHeaderFields f;
    f.version = "2.1.0";
    f.standard = "ISO 230-2";
    f.name = "Table 7";
    f.comment = "";
    f.dateTime = "01.12.2026 - 10:00:00";
    return f;
}

std::vector<std::string> linesHolding(const std::vector<std::string>& lines, std::string_view s) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(s) != std::string::npos) out.push_back(l);
    return out;
}

TEST(ReportHeader, PlaceholdersAreFilledIn) {
    ReportHeaderFields f = someFields();
    // Y is not shown (0) and its results end where the X results end (300): those lines would
    // draw twice or at the top, so they keep their placeholder and draw nothing.
    f.separators = {80, 300, 450, 450, 0, 300};
    const auto lines = BuildReportHeader(ReportHeaderTemplate(), f, {}, {});

    EXPECT_EQ(lines.size(), ReportHeaderTemplate().size());
    EXPECT_EQ(linesHolding(lines, "%"), (std::vector<std::string>{
                                            "L 4 %L4 764 %L4",
                                            "L 4 %L5 764 %L5",
                                            "L 4 %L6 764 %L6",
                                        }));
    EXPECT_EQ(linesHolding(lines, "LB"), (std::vector<std::string>{
                                             "LB 374 37 \"KIV-Measurement\"",
                                             "LB 500 15 \"KIV 2.1.0\"",
                                             "LB 500 37 \"Evaluation using ISO 230-2\"",
                                             "LB 20 15 \"\"",
                                             "LB 20 37 \"\"",
                                             "LB 20 59 \"Name of meas.:\"",
                                             "// LB 20 81  \"Comments:\"",
                                             "LB 128 59 \"Table 7\"",
                                             "// LB 140 81  \"-\"",
                                             "LB 500 59 \"Time of meas.:\"",
                                             "LB 580 59 \"01.12.2026 - 10:00:00\"",
                                         }));
    EXPECT_EQ(linesHolding(lines, "L 4 "),
              (std::vector<std::string>{"L 4 26 264 26", "L 4 48 264 48", "L 4 70 764 70",
                                        "L 4 80 764 80", "L 4 300 764 300", "L 4 450 764 450",
                                        "L 4 %L4 764 %L4", "L 4 %L5 764 %L5", "L 4 %L6 764 %L6"}));
}

// Sample texts are the operator's: a placeholder or a marker in them is text, a double quote
// must not end the quoted command text early, and an empty name is a dash.
TEST(ReportHeader, SampleTextsAreTakenAsTheyAre) {
    struct Case {
        const char* name;
        const char* line;
        const char* drawn;
    };
    const Case cases[] = {
        {"", "LB 128 59 \"-\"", "-"},
        {"%DATE %L1", "LB 128 59 \"%DATE %L1\"", "%DATE %L1"},
        {"12\" table", "LB 128 59 \"12'' table\"", "12'' table"},
        {"LGX", "LB 128 59 \"LGX\"", "LGX"},
    };
    ReportLegend legend;
    legend.shown = true;
    for (const Case& c : cases) {
        ReportHeaderFields f = someFields();
        f.name = c.name;
        f.separators = {80, 0, 0, 0, 0, 0};
        const auto lines = BuildReportHeader(ReportHeaderTemplate(), f, legend, {});
        EXPECT_EQ(linesHolding(lines, "LB 128 59"), std::vector<std::string>{c.line});
        EXPECT_EQ(linesHolding(lines, "Legend").size(), 1u) << c.name; // at "; LGX" only

        RecordingCanvas canvas;
        DrawCommandState state;
        RunDrawCommands(canvas, lines, state);
        const auto at = std::find_if(canvas.Calls().begin(), canvas.Calls().end(), [](auto& call) {
            return call.op == Op::Text && call.points[0] == platform::CanvasPoint{128, 59};
        });
        ASSERT_NE(at, canvas.Calls().end()) << c.name;
        EXPECT_EQ(at->text, c.drawn);
    }
}

TEST(ReportHeader, LegendCommands) {
    t_mwarraygraph mean, band;
    mean.caption = "Mean value positive";
    mean.SetLine(0, 2, 0x0000FF, true);
    band.caption = "Mean value positive \\1772s"; // ±, written as its character code
    band.SetLine(2, 0, 0x008000, true);           // width 0: the thinnest line
    ReportLegend legend{true, 608, 90, {&mean, &band}};

    std::vector<std::string> lines = {"first", "last"};
    EXPECT_EQ(InsertLegend(lines, 1, legend), 8u);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "first",
                         "FP 8 BU",
                         "LB 608 90 \"Legend:\"",
                         "FP 8",
                         "L 608 117 644 117 S0 W2 C255",
                         "LB 652 110 \"Mean value positive\"",
                         "L 608 131 644 131 S2 W1 C32768",
                         "LB 652 124 \"Mean value positive \xB1"
                         "2s\"",
                         "last",
                     }));
    legend.shown = false;
    EXPECT_EQ(InsertLegend(lines, 1, legend), 1u);
    EXPECT_EQ(lines.size(), 9u);
}

// The header of a real record, painted: the texts, the separators and the legend's lines in
// the colours of the chart.
TEST(ReportHeader, PaintedHeaderOfARecord) {
    auto record = ThreeByTwoRecord(t_kivscandaten::VDI3441);
    record->SetParameter(t_kivdaten::ParameterKind::ChartView, 1);
    record->sample.SetText(t_xycomment::Name, "Rundtisch 4");
    record->sample.SetText(t_xycomment::Date, "02.12.2026");
    record->sample.SetText(t_xycomment::Time, "08:15:00");
    ReportHeaderFields f = ReportHeaderFieldsOf(*record, "2.1.0");
    f.separators = {80, 500, 620, 0, 0, 0};
    ReportLegend x{true, 608, 88, LegendSeries(*record, 0)};
    ASSERT_FALSE(x.series.empty());
    const auto lines = BuildReportHeader(ReportHeaderTemplate(), f, x, {});

    RecordingCanvas canvas;
    DrawCommandState state;
    RunDrawCommands(canvas, lines, state);
    const auto texts = canvas.Texts();
    for (const char* text : {"KIV 2.1.0", "Evaluation using VDI/DGQ 3441", "Rundtisch 4",
                             "02.12.2026 - 08:15:00", "Legend:"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;

    std::vector<int> separators, legendColours;
    for (const auto& call : canvas.Calls()) {
        if (call.op != Op::Line) continue;
        if (call.points[0].x == 4 && call.points[1].x == 764)
            separators.push_back(call.points[0].y);
        if (call.points[0].x == 608) legendColours.push_back(static_cast<int>(call.pen.colour));
    }
    EXPECT_EQ(separators, (std::vector<int>{70, 80, 500, 620}));
    ASSERT_EQ(legendColours.size(), x.series.size());
    for (size_t k = 0; k < x.series.size(); ++k)
        EXPECT_EQ(legendColours[k], x.series[k]->GetStyle(t_drawobject::StyleIndex::PenColour));
    // The legend of Y lists channel Y's series, none of X's.
    auto both = MeasuredRecord(ChannelTemplate(2, 2).LogY(true),
                               [](int k, int p, int) { return std::optional<double>(k * p); });
    const auto ySeries = LegendSeries(*both, 1);
    ASSERT_FALSE(ySeries.empty());
    const t_kivscandaten& channelX = *both->Channel(0);
    for (const t_2dgrafikobject* s : ySeries)
        for (int r = t_kivscandaten::FirstResult; r <= t_kivscandaten::LastResult; ++r)
            EXPECT_NE(s, channelX.ChartSeries(r));
}

} // namespace
