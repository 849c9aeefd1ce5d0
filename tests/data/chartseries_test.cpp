#include "data/kivdaten.h"
#include "support/channelfixture.h"

#include "charts/grafikgroup.h"
#include "charts/messgraph.h"
#include "settings/global2dgrafikparameter.h"
#include "values/messwertdatei.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Mark = t_2dgrafikobject::DisplayMark;
using Style = t_drawobject::StyleIndex;

std::vector<std::string> namesOf(const std::vector<t_2dgrafikobject*>& list,
                                 const t_kivscandaten& c) {
    std::vector<std::string> out;
    for (const t_2dgrafikobject* o : list) {
        std::string name;
        for (int r = t_kivscandaten::FirstResult; r <= t_kivscandaten::LastResult; ++r)
            if (o == c.ChartSeries(r)) name = std::to_string(r);
        for (int k = 1; k <= c.Count(t_kivscandaten::CountKind::Cycles); ++k)
            for (int d : {0, 1})
                if (o == c.CycleChartSeries(k, d)) name = "c" + std::to_string(k) + (d ? "-" : "+");
        out.push_back(name + (o->Mark(Mark::Emphasised) ? "*" : "") +
                      (o->Mark(Mark::Background) ? "~" : ""));
    }
    return out;
}

TEST(ChartSeries, NamesCaptionsCyclesAndGroups) {
    t_kivscandaten c;
    EXPECT_EQ(c.ChartSeries(t_kivscandaten::MeanPositive)->name, "Grafik-Mittelwerte-positiv");
    EXPECT_EQ(c.ChartSeries(t_kivscandaten::MeanPositive)->caption, "Mean value positive");
    EXPECT_TRUE(c.ChartSeries(t_kivscandaten::RepeatabilityBidirectional)->IsVisible());
    EXPECT_FALSE(c.ChartSeries(t_kivscandaten::DeviationPositive)->IsVisible()); // no caption
    EXPECT_FALSE(c.ChartSeries(0)->IsVisible());
    EXPECT_EQ(c.ChartSeries(t_kivscandaten::FirstResult - 1), nullptr);

    const t_kivvorlage t = ChannelTemplate(4, 3);
    c.Configure(&t, 0);
    ASSERT_NE(c.CycleChartSeries(3, 1), nullptr);
    EXPECT_EQ(c.CycleChartSeries(4, 0), nullptr);
    EXPECT_EQ(c.CycleChartSeries(2, 1)->caption, "Actual values negative");
    EXPECT_EQ(c.CycleChartSeries(2, 1)->YColumn(), 7);
    EXPECT_EQ(c.Group(0).Members().size(), 3u);
    EXPECT_EQ(c.CycleChartSeries(1, 0)->Group(), &c.Group(0));

    t_global2dgrafikparameter styles(12);
    styles.Entry(3)->color = 0x0000FF;
    styles.Entry(3)->lineWidth = 2;
    styles.Entry(11)->color = 0x00FF00;
    c.ApplyChartStyle(styles);
    EXPECT_EQ(c.CycleChartSeries(3, 1)->GetStyle(Style::PenColour), 0x0000FF); // through its group
    EXPECT_EQ(c.CycleChartSeries(3, 1)->GetStyle(Style::PenWidth), 2);
    for (int r : {t_kivscandaten::ReversalSpan, t_kivscandaten::SignedReversal,
                  t_kivscandaten::ReversalBandHigh, t_kivscandaten::ReversalBandLow})
        EXPECT_EQ(c.ChartSeries(r)->GetStyle(Style::PenColour), 0x00FF00) << r;

    t_global2dgrafikparameter stored(12);
    c.StoreChartStyle(stored);
    EXPECT_EQ(stored.Entry(3)->color, 0x0000FF);
    EXPECT_EQ(stored.Entry(11)->color, 0x00FF00);

    // Smaller again: the surplus cycle series go and leave their group.
    const t_kivvorlage smaller = ChannelTemplate(4, 1);
    c.Configure(&smaller, 0);
    EXPECT_EQ(c.Group(1).Members().size(), 1u);
}

TEST(ChartSeries, SelectionPerStandardAndView) {
    t_kivscandaten c;
    const t_kivvorlage t = ChannelTemplate(3, 2);
    c.Configure(&t, 0);
    std::vector<t_2dgrafikobject*> list;
    c.SelectChartSeries(0, 0, list);
    EXPECT_EQ(namesOf(list, c),
              (std::vector<std::string>{"c1+", "c1-", "c2+", "c2-", "101", "102", "103"}));

    c.SelectChartSeries(t_kivscandaten::VDI3441, 0, list);
    EXPECT_EQ(namesOf(list, c), (std::vector<std::string>{"c1+", "c1-", "c2+", "c2-", "101", "102",
                                                          "103", "106", "109", "107", "108"}));
    c.SelectChartSeries(t_kivscandaten::ISO230_2, 3, list);
    EXPECT_EQ(namesOf(list, c), (std::vector<std::string>{"c1+~", "c1-~", "c2+~", "c2-~", "101*~",
                                                          "102~", "103~", "121*", "122*"}));
    std::vector<t_2dgrafikobject*> collected;
    c.CollectChartSeries(t_kivscandaten::ISO230_2, 3, false, collected);
    EXPECT_EQ(namesOf(collected, c),
              (std::vector<std::string>{"121*"})); // 101 is in the background
    c.CollectChartSeries(t_kivscandaten::ISO230_2, 3, true, collected);
    EXPECT_EQ(namesOf(collected, c), (std::vector<std::string>{"121*", "122*"}));

    t_kivscandaten inactive;
    c.SelectChartSeries(t_kivscandaten::VDI3441, 0, list);
    const auto before = list;
    inactive.SelectChartSeries(t_kivscandaten::VDI3441, 0, list);
    EXPECT_EQ(list, before);
}

} // namespace

namespace {

TEST(ChartSeries, ExtentOverTheCollectedSeries) {
    t_kivdaten record;
    t_kivvorlage t = ChannelTemplate(3, 1); // positions 0, 10, 20
    record.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
    t_kivscandaten& x = *record.Channel(t_kivdaten::ChannelNumber::X);
    const double up[] = {1.5, -2.0, 0.5}, down[] = {1.0, -1.0, 3.0};
    for (int p = 0; p < 3; ++p) {
        x.CycleColumn(1, 0)[p].Store(up[p]);
        x.CycleColumn(1, 1)[p].Store(down[p]);
    }
    record.EvaluateAll();
    t_kivdaten::Extent extent;
    EXPECT_EQ(record.ChartExtent(0, extent), 0); // bit 0 clear: nothing
    EXPECT_EQ(extent.yMaximum, 0.0);
    // VDI, view 0: both cycle runs, 101 to 103, then 106, 109 and 107 of three positions
    EXPECT_EQ(record.ChartExtent(1, extent), 8 * 3);
    EXPECT_EQ(extent.xMinimum, 0.0);
    EXPECT_EQ(extent.xMaximum, 20.0);
    EXPECT_EQ(extent.yMinimum, -2.0);
    EXPECT_EQ(extent.yMaximum, 3.0);
    t_kivdaten::Extent y;
    EXPECT_EQ(record.ChartExtent(1 | 256, y), 0); // channel Y is inactive
}

} // namespace

namespace {

using Style = t_drawobject::StyleIndex;

// Files keep the lines a user chose; files that hold nothing but the all-black lines earlier
// versions started with are shown in this version's lines.
TEST(ChartSeries, StoredLinesAreKeptUnlessTheyAreTheFormerDefaults) {
    t_kivdaten record;
    t_kivvorlage t = ChannelTemplate(3, 1);
    record.Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &t);
    t_kivscandaten& x = *record.Channel(t_kivdaten::ChannelNumber::X);
    const std::uint32_t defaultMean = static_cast<std::uint32_t>(
        x.ChartSeries(t_kivscandaten::MeanAll)->GetStyle(Style::PenColour));
    EXPECT_EQ(defaultMean, static_cast<std::uint32_t>(DefaultChartEntry(0, 6).color));

    const auto reloaded = [&](const t_kivdaten& from) {
        auto back = std::make_unique<t_kivdaten>();
        EXPECT_TRUE(back->LoadFile(*from.BuildFile()));
        return back;
    };
    // A user's own line survives the file.
    x.ChartSeries(t_kivscandaten::MeanAll)->SetLine(1, 3, 0x123456, true);
    auto kept = reloaded(record);
    const t_mwarraygraph* mean = kept->Channel(0)->ChartSeries(t_kivscandaten::MeanAll);
    EXPECT_EQ(mean->GetStyle(Style::PenColour), 0x123456);
    EXPECT_EQ(mean->GetStyle(Style::PenWidth), 3);

    // All black and thin, as earlier versions wrote them: the lines of this version.
    for (int number :
         {t_kivscandaten::MeanPositive, t_kivscandaten::MeanNegative, t_kivscandaten::MeanAll,
          t_kivscandaten::PositiveHigh, t_kivscandaten::NegativeHigh, t_kivscandaten::DeviationMean,
          t_kivscandaten::SystematicDeviation, t_kivscandaten::ReversalSpan,
          t_kivscandaten::PositionScatter})
        x.ChartSeries(number)->SetLine(0, 1, 0, true);
    x.Group(0).SetLine(0, 1, 0, true);
    x.Group(1).SetLine(0, 1, 0, true);
    auto renewed = reloaded(record);
    const t_kivscandaten& rx = *renewed->Channel(0);
    EXPECT_EQ(rx.ChartSeries(t_kivscandaten::MeanAll)->GetStyle(Style::PenWidth), 2);
    EXPECT_EQ(rx.ChartSeries(t_kivscandaten::MeanPositive)->GetStyle(Style::PenColour),
              DefaultChartEntry(0, 4).color);
    EXPECT_EQ(rx.CycleChartSeries(1, 1)->GetStyle(Style::PenColour), DefaultChartEntry(0, 3).color);
}

} // namespace
