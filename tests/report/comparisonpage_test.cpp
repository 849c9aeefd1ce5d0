#include "charts/messgraph.h"
#include "data/comparison.h"
#include "platform/fake/recordingcanvas.h"
#include "report/comparisonpage.h"
#include "reportrecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using platform::fake::RecordingCanvas;

// A measurement of 12 positions 10° apart whose mean deviation is `size` × a fixed shape.
std::unique_ptr<t_kivdaten> shaped(double size) {
    return MeasuredRecord(ChannelTemplate(12, 2), [size](int k, int p, int d) {
        return std::optional<double>(size * std::sin(0.5 * p) * 2.0 + (d ? -0.2 : 0.2) +
                                     (k == 1 ? 0.05 : -0.05));
    });
}

bool has(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// The page names both files, says the verdict, shows every characteristic value of both, and
// draws the three curves so that they can be told apart: by colour and by line.
TEST(ComparisonPage, NamesBothFilesAndDrawsDistinctCurves) {
    const auto before = shaped(1.0), after = shaped(2.0);
    const MeasurementComparison c = CompareMeasurements(*before, *after, -1, false);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.verdict, ComparisonVerdict::WrongSign);
    const ComparisonPage page(c, "first.ASC", "second.ASC", "VDI/DGQ 3441");
    RecordingCanvas canvas;
    page.Paint(canvas, ComparisonPage::kWidth, ComparisonPage::kHeight);
    const std::vector<std::string> texts = canvas.Texts();
    for (const char* part : {"Before: first.ASC", "After: second.ASC", "before: first.ASC",
                             "after: second.ASC", "WRONG SIGN", "Pa", "+100.0 %"})
        EXPECT_TRUE(has(texts, part)) << part;
    for (const ComparedValue& v : c.values) {
        EXPECT_TRUE(has(texts, v.name)) << v.name;
        if (v.shown) {
            EXPECT_TRUE(has(texts, ComparisonSeconds(v.after))) << v.name;
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const t_pen a = *page.Series(i).Pen(), b = *page.Series(j).Pen();
            EXPECT_NE(a.colour, b.colour);
            EXPECT_NE(a.style, b.style);
        }
    // Each curve is drawn with its own pen.
    for (int i = 0; i < 3; ++i) {
        const platform::CanvasPen pen = CanvasPenOf(*page.Series(i).Pen());
        EXPECT_TRUE(std::any_of(canvas.Calls().begin(), canvas.Calls().end(),
                                [&](const auto& call) {
                                    return call.op == RecordingCanvas::Op::Polyline &&
                                           call.pen == pen;
                                }))
            << i;
    }
}

// What the comparison refuses or cannot judge, with the measurement and position it names.
TEST(CompareMeasurements, RefusesWhatCannotBeComparedAndSaysWhenThereIsNothingToJudge) {
    const auto base = shaped(1.0);
    const auto gap = MeasuredRecord(ChannelTemplate(12, 2), [](int, int p, int) {
        return p == 5 ? std::nullopt : std::optional<double>(0.1 * p);
    });
    const auto shorter = MeasuredRecord(
        ChannelTemplate(11, 2), [](int, int p, int) { return std::optional<double>(0.1 * p); });
    const auto wider = MeasuredRecord(ChannelTemplate(12, 2).Step(20), [](int, int p, int) {
        return std::optional<double>(0.1 * p);
    });
    const struct {
        const char* name;
        const t_kivdaten& before;
        const t_kivdaten& after;
        int channel;
        ComparisonError error;
        int which, position;
    } cases[] = {
        {"no Y", *base, *base, 1, ComparisonError::ChannelNotMeasured, 1, 0},
        {"a gap after", *base, *gap, -1, ComparisonError::PositionNotMeasured, 2, 5},
        {"a gap before", *gap, *base, -1, ComparisonError::PositionNotMeasured, 1, 5},
        {"fewer positions", *base, *shorter, -1, ComparisonError::DifferentPositions, 0, 0},
        {"other positions", *base, *wider, -1, ComparisonError::DifferentPositions, 0, 2},
    };
    for (const auto& c : cases) {
        const MeasurementComparison r = CompareMeasurements(c.before, c.after, c.channel, false);
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.which, c.which) << c.name;
        EXPECT_EQ(r.position, c.position) << c.name;
        EXPECT_FALSE(ComparisonErrorText(r, "a.ASC", "b.ASC").empty()) << c.name;
    }
    // A first measurement without a deviation to speak of: no verdict about a table.
    const auto flat = MeasuredRecord(ChannelTemplate(12, 2), [](int k, int, int) {
        return std::optional<double>(k == 1 ? 0.01 : -0.01);
    });
    EXPECT_EQ(CompareMeasurements(*flat, *base, -1, false).verdict,
              ComparisonVerdict::NothingToCompare);
}

} // namespace
