#include "charts/extgraph.h"
#include "values/xycollection.h"

#include "support/scratchini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const int kResetColour = kStandardColours[10];

std::vector<double> Ys(const t_ext_graph& curve) {
    std::vector<double> ys;
    for (int i = 0; i < curve.PointCount(); ++i)
        ys.push_back(curve.Point(i)->y);
    return ys;
}

TEST(ExtGraph, TextFormRoundTripThroughTheSettings) {
    ScratchIni ini;
    t_ext_graph curve;
    EXPECT_TRUE(curve.IsFlag(t_drawobject::NameInTextBit));
    curve.name = "Ebenheit, \"A\"";
    curve.SetFormula("sin(x)*2");
    curve.option = 3;
    curve.SetCorrectionMode(t_ext_graph::MinimumZoneLine);
    curve.SetCorrectionSwitch(1);
    curve.SetOption2(7);
    curve.SetOption3(255);
    curve.SetLine(2, 3, 0x0000FF, true);
    EXPECT_EQ(curve.Formula(), "SIN(X)*2");
    EXPECT_TRUE(curve.ExtText().ends_with("\tSIN(X)*2\t3,2,1,7,255")) << curve.ExtText();
    curve.Save(*ini.Store(), "Zusatz1");

    t_ext_graph read;
    read.Collection().AddPoint(1, 2);
    ASSERT_TRUE(read.Load(*ini.Store(), "Zusatz1"));
    EXPECT_EQ(read.PointCount(), 0) << "reading starts from a reset curve";
    EXPECT_EQ(read.name, curve.name);
    EXPECT_EQ(read.Formula(), "SIN(X)*2");
    EXPECT_EQ(read.option, 3);
    EXPECT_EQ(read.CorrectionModeValue(), t_ext_graph::MinimumZoneLine);
    EXPECT_EQ(read.CorrectionSwitch(), 1);
    EXPECT_EQ(read.Option2(), 7);
    EXPECT_EQ(read.Option3(), 255);
    EXPECT_EQ(*read.Pen(), (t_pen{2, 3, 0x0000FF}));
    EXPECT_TRUE(read.IsVisible());
    EXPECT_EQ(read.ExtText(), curve.ExtText());

    t_ext_graph untouched;
    untouched.name = "keep";
    EXPECT_FALSE(untouched.Load(*ini.Store(), "Missing"));
    EXPECT_EQ(untouched.name, "keep");
}

TEST(ExtGraph, ReadingTakesWhatParsesAndRefusesABrokenObjectPart) {
    struct Case {
        const char* text;
        bool accepted;
        const char* name;
        const char* formula;
        int option, mode, correctionSwitch, option2, option3;
        bool visible;
    };
    const Case cases[] = {
        // no drawing object: refused, and the curve is left reset
        {"garbage", false, "", "", 1, 0, 0, 0, 0, false},
        {"", false, "", "", 1, 0, 0, 0, 0, false},
        // out-of-range and unreadable numbers keep the reset values
        {"0,1,\"N\",0,2,255\tf\t5,3,256,1,x", true, "N", "F", 5, 0, 0, 1, 0, true},
        // the numbers may be missing altogether
        {"0,0,\"N\"\tabc", true, "N", "ABC", 1, 0, 0, 0, 0, false},
        {"0,1,\"N\"", true, "N", "", 1, 0, 0, 0, 0, true},
        // a tab inside the quoted name and inside the formula does not shift the parts
        {"0,1,\"a\tb\"\tX\tY\t2,1,1,0,0", true, "a\tb", "X\tY", 2, 1, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        t_ext_graph curve;
        curve.name = "old";
        curve.SetFormula("OLD");
        curve.option = 9;
        curve.SetCorrectionSwitch(4);
        EXPECT_EQ(curve.FromExtText(c.text), c.accepted) << c.text;
        EXPECT_EQ(curve.name, c.name) << c.text;
        EXPECT_EQ(curve.Formula(), c.formula) << c.text;
        EXPECT_EQ(curve.option, c.option) << c.text;
        EXPECT_EQ(curve.CorrectionModeValue(), c.mode) << c.text;
        EXPECT_EQ(curve.CorrectionSwitch(), c.correctionSwitch) << c.text;
        EXPECT_EQ(curve.Option2(), c.option2) << c.text;
        EXPECT_EQ(curve.Option3(), c.option3) << c.text;
        EXPECT_EQ(curve.IsVisible(), c.visible) << c.text;
    }
}

// Residuals {0, 2, 0, 1, 1} on the line y = 3 + 0.5 x, chosen so that the three lines differ:
// the regression line, the line through the end points, and the minimum-zone line through
// the zeros at x = 0 and 2 (all other points above it, largest distance 2).
TEST(ExtGraph, CopyTakesTheChosenLineOffAndCountsWhatIsLeft) {
    const std::vector<double> residuals = {0, 2, 0, 1, 1};
    struct Case {
        int mode;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {t_ext_graph::RegressionLine, {-0.6, 1.3, -0.8, 0.1, 0.0}},
        {t_ext_graph::EndPointLine, {0.0, 1.75, -0.5, 0.25, 0.0}},
        {t_ext_graph::MinimumZoneLine, residuals},
    };
    for (const Case& c : cases) {
        t_ext_graph source;
        for (int x = 0; x < 5; ++x)
            source.Collection().AddPoint(x, 3 + 0.5 * x + residuals[static_cast<size_t>(x)]);
        source.SetCorrectionMode(c.mode);
        const std::vector<double> raw = Ys(source);

        // switched off: the copy keeps the points, and its statistics are those of the raw y
        auto plain = source.Clone();
        auto& plainCurve = dynamic_cast<t_ext_graph&>(*plain);
        EXPECT_EQ(Ys(plainCurve), raw);
        EXPECT_EQ(plainCurve.YStatistics().count, 5);
        EXPECT_DOUBLE_EQ(plainCurve.YStatistics().maximum, 6.0);

        source.SetCorrectionSwitch(1);
        t_ext_graph copy;
        copy.Assign(source);
        EXPECT_EQ(Ys(source), raw) << "the source keeps its points";
        const std::vector<double> ys = Ys(copy);
        ASSERT_EQ(ys.size(), c.expected.size());
        for (size_t i = 0; i < ys.size(); ++i)
            EXPECT_NEAR(ys[i], c.expected[i], 1e-12) << "mode " << c.mode << " point " << i;
        EXPECT_EQ(copy.YStatistics().count, 5);
        const auto [low, high] = std::minmax_element(c.expected.begin(), c.expected.end());
        EXPECT_NEAR(copy.YStatistics().minimum, *low, 1e-12) << "mode " << c.mode;
        EXPECT_NEAR(copy.YStatistics().range, *high - *low, 1e-12) << "mode " << c.mode;
    }

    // One point has no line to take off: it stays where it is.
    t_ext_graph single;
    single.Collection().AddPoint(2, 7);
    single.SetCorrectionSwitch(1);
    for (int mode : {0, 1, 2}) {
        single.SetCorrectionMode(mode);
        t_ext_graph copy;
        copy.Assign(single);
        EXPECT_EQ(Ys(copy), std::vector<double>{7.0}) << "mode " << mode;
        EXPECT_DOUBLE_EQ(copy.YStatistics().mean, 7.0);
    }
}

TEST(ExtGraph, ResetClearsPointsAndStatisticsAndTheStyleOnlyWhenAsked) {
    for (bool keep : {false, true}) {
        t_ext_graph curve;
        curve.name = "Kurve";
        curve.SetLine(3, 4, 0x123456, true);
        curve.SetFormula("x");
        curve.option = 5;
        curve.SetCorrectionMode(1);
        curve.SetCorrectionSwitch(1);
        curve.SetOption2(2);
        curve.SetOption3(3);
        curve.Collection().AddPoint(0, 1);
        curve.Collection().AddPoint(1, 4);
        t_ext_graph filled;
        filled.Assign(curve);
        ASSERT_EQ(filled.YStatistics().count, 2);

        filled.Reset(keep);
        EXPECT_EQ(filled.PointCount(), 0) << keep;
        EXPECT_EQ(filled.YStatistics().count, 0) << keep;
        EXPECT_EQ(filled.name, keep ? "Kurve" : "") << keep;
        EXPECT_EQ(*filled.Pen(), keep ? (t_pen{3, 4, 0x123456}) : (t_pen{0, 1, kResetColour}));
        EXPECT_EQ(filled.IsVisible(), keep) << keep;
        EXPECT_EQ(filled.Formula(), keep ? "X" : "") << keep;
        EXPECT_EQ(filled.option, keep ? 5 : 1) << keep;
        EXPECT_EQ(filled.CorrectionModeValue(), keep ? 1 : 0) << keep;
        EXPECT_EQ(filled.CorrectionSwitch(), keep ? 1 : 0) << keep;
        EXPECT_EQ(filled.Option2() + filled.Option3(), keep ? 5 : 0) << keep;
        EXPECT_TRUE(filled.showName) << "look of the name is not part of the style";
    }
}

} // namespace
