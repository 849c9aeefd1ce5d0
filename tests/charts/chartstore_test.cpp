/*
 * Tests that a t_2dgrafik written with Save reads back through Load, and how Load treats damaged
 * or partial entries in a ScratchIni store. Configure moves the margins, axis lengths and scales,
 * crossing, texts, a flag, the border, the grid and curve 2 away from their defaults, so a lost
 * setting shows. The second argument of Save and Load is a flags value, and kTextsOnly restricts
 * Load to the texts.
 */
#include "charts/grafik.h"
#include "support/scratchini.h"

#include <gtest/gtest.h>

namespace {

// A chart with everything away from its defaults.
void Configure(t_2dgrafik& c) {
    c.SetMargins(70, 25);
    c.SetAxisLengths(500, 300);
    c.SetCross(0, 0);
    c.SetAxisScale(0, 2, true, 4, 25, 2.5, -10);
    c.SetAxisScale(1, 3, true, 2, 30, 0.05, 1.25);
    c.SetTexts(t_2dgrafikdaten::ChartTitle, "Rotary table");
    c.SetTexts(t_2dgrafikdaten::XName, "Pos [%ME%]");
    c.SetTexts(t_2dgrafikdaten::YName, "X [%ME%]");
    c.SetFlag(t_2dgrafikdaten::KeyboardScalingBit, true);
    c.border.SetLine(0, 2, 0x0000FF, true);
    c.SetGrid(2, 1, 2, 0, 1, true, 0x808000);
    c.SetCurveCount(2);
    c.Curve(2)->SetSlope(0.5);
}

TEST(ChartStore, WhatIsSavedReadsBack) {
    ScratchIni ini;
    auto store = ini.Store();
    t_2dgrafik saved;
    Configure(saved);
    saved.Save(*store, 7);

    t_2dgrafik loaded;
    // Curve 2 is created before Load so there is a curve to receive the saved slope.
    loaded.SetCurveCount(2);
    int notifications = 0;
    // Exactly one notification per Load, and its code must be Loaded.
    loaded.notifier = [&](t_2dgrafikdaten&, int code, int, int) {
        ++notifications;
        EXPECT_EQ(code, t_2dgrafikdaten::Loaded);
    };
    loaded.Load(*store, 7);
    EXPECT_EQ(notifications, 1);
    // Positions 0 to 9 are compared one by one, and the index is printed on failure.
    for (int place = 0; place <= 9; ++place)
        EXPECT_EQ(loaded.Position(place), saved.Position(place)) << place;
    for (int axis : {0, 1}) {
        EXPECT_DOUBLE_EQ(loaded.Axis(axis).OriginValue(), saved.Axis(axis).OriginValue());
        EXPECT_DOUBLE_EQ(loaded.Axis(axis).StepValue(), saved.Axis(axis).StepValue());
        EXPECT_EQ(loaded.Axis(axis).PixelsPerDivisionValue(),
                  saved.Axis(axis).PixelsPerDivisionValue());
        EXPECT_EQ(loaded.Axis(axis).GetIntParam(t_grafikachse::LabelDecimals),
                  saved.Axis(axis).GetIntParam(t_grafikachse::LabelDecimals));
        EXPECT_EQ(loaded.Axis(axis).name, saved.Axis(axis).name);
    }
    EXPECT_EQ(loaded.title, "Rotary table");
    EXPECT_TRUE(loaded.IsFlag(t_2dgrafikdaten::KeyboardScalingBit));
    EXPECT_FALSE(loaded.IsFlag(t_2dgrafikdaten::ScalingBarsBit));
    EXPECT_TRUE(loaded.border.IsVisible());
    EXPECT_EQ(loaded.border.GetStyle(1), 2);
    EXPECT_EQ(loaded.grid.DistanceMode(2), 2);
    EXPECT_DOUBLE_EQ(loaded.Curve(2)->Slope(), 0.5);
}

TEST(ChartStore, DamagedOrPartialFormsKeepWhatTheyCannotGive) {
    ScratchIni ini;
    auto store = ini.Store();
    t_2dgrafik chart;
    Configure(chart);
    // An absurd origin and a too small step keep the old values; a limit list of three is
    // ignored; flags 256 read the texts only.
    store->WriteText("X-Achse", "25,4,20000,0.0001,2,1,0");
    store->WriteText("Grenzwerte", "3,40,3");
    store->WriteText("Position", "1,2,3,4,5,6");
    store->WriteText("Titel", "New title");
    chart.Load(*store, 1);
    // Origin and step keep the −10 and 2.5 set by Configure.
    EXPECT_DOUBLE_EQ(chart.xAxis.OriginValue(), -10);
    EXPECT_DOUBLE_EQ(chart.xAxis.StepValue(), 2.5);
    EXPECT_EQ(chart.title, "New title");
    // The six-value position entry is applied, so XLeft becomes 1.
    EXPECT_EQ(chart.Position(t_2dgrafikdaten::XLeft), 1);

    t_2dgrafik texts;
    Configure(texts);
    // With kTextsOnly this position entry is not applied, so XLeft keeps the 70 from Configure
    // while the X text is read.
    store->WriteText("Position", "9,9,0,0,100,100");
    store->WriteText("X-Text", "Angle");
    texts.Load(*store, t_2dgrafikdaten::kTextsOnly);
    EXPECT_EQ(texts.Position(t_2dgrafikdaten::XLeft), 70);
    EXPECT_EQ(texts.xAxis.name, "Angle");
}

} // namespace
