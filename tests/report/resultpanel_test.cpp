#include "report/resultpanel.h"

#include "reportrecord.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> captions(const std::vector<ResultLabel>& labels) {
    std::vector<std::string> out;
    for (const ResultLabel& l : labels)
        out.push_back(l.caption);
    return out;
}

std::vector<bool> greys(const std::vector<ResultLabel>& labels) {
    std::vector<bool> out;
    for (const ResultLabel& l : labels)
        out.push_back(l.grey);
    return out;
}

// Each label shows its own characteristic: the figures follow from the readings of
// ThreeByTwoRecord by hand.
TEST(ResultPanel, EachLabelShowsItsCharacteristic) {
    struct Case {
        int standard;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {t_kivscandaten::VDI3441,
         {
             "P\\sS min\\x\\t044= 0.000 ''", // PSB 6·√2, 0, 3·√2
             "P\\sS max\\x\\t044= 8.485 ''", "P\\sS mid\\x\\t044= 4.243 ''",
             "U\\s min\\x\\t038= 0.000 ''", // reversal 1, 0, 3
             "U\\s max\\x\\t038= 3.000 ''", "U\\s mid\\x\\t038= 1.333 ''",
             "P\\sa\\x\\t020= 2.500 ''", // systematic deviation 1.5, 2, -0.5
             "P\\s\\x\\t020= 10.364 ''", // 1.5 + 4.743 down to -0.5 - 3.621
         }},
        {t_kivscandaten::ISO230_2,
         {
             "\\mR\\x\\2\xAD\\1\\t048= 3.771 ''", // 4·s↑: 4·√2, 0, 4·√2
             "R\\2\xAD\\1\\s max\\x\\t048= 5.657 ''",
             "\\mR\\x\\2\xAF\\1\\t048= 1.886 ''", // 4·s↓: 4·√2, 0, 0
             "R\\2\xAF\\1\\s max\\x\\t048= 5.657 ''",
             "\\mR\\x\\t020= 4.162 ''", // R: 1 + 4·√2, 0, 3 + 2·√2
             "B\\s max\\x\\t038= 3.000 ''",
             "\\mB\\x\\t038= 1.333 ''",
             "A\\t020= 9.657 ''", // 2 + 2·√2 down to -2 - 2·√2
             "E\\t020= 4.000 ''", // means 2, 2, -2 and 1, 2, 1
             "M\\t020= 2.500 ''",
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standard);
        const auto labels = ResultPanelLabels(*ThreeByTwoRecord(c.standard), 0);
        EXPECT_EQ(captions(labels), c.captions);
        EXPECT_EQ(greys(labels), std::vector<bool>(c.captions.size(), false));
    }
    // VDI 2617 is a VDI standard: the same panel, with its own scatter factor 2.
    const auto vdi2617 = ResultPanelLabels(*ThreeByTwoRecord(t_kivscandaten::VDI2617), 0);
    ASSERT_EQ(vdi2617.size(), 8u);
    EXPECT_EQ(vdi2617[1].caption, "P\\sS max\\x\\t044= 5.657 ''");
}

// Where a figure does not exist the label says so in grey, never with a 0.
TEST(ResultPanel, LabelsWithoutAFigure) {
    const std::string none = " --- ";
    // One cycle, as a hand-written file brings it: no scatter and no repeatability. Its
    // reversal is 1'' at each of the three positions.
    t_kivdaten oneCycle;
    ASSERT_TRUE(
        LoadMeasurement(KIV_FIXTURES "/handwritten-3x1.ASC", oneCycle, t_kivscandaten::VDI3441));
    auto vdi = ResultPanelLabels(oneCycle, 0);
    ASSERT_EQ(vdi.size(), 8u);
    EXPECT_EQ(vdi[0].caption, "P\\sS min\\x\\t044= " + none);
    EXPECT_EQ(greys(vdi), (std::vector<bool>{true, true, true, false, false, false, false, false}));
    EXPECT_EQ(vdi[4].caption, "U\\s max\\x\\t038= 1.000 ''");
    oneCycle.SetParameter(t_kivdaten::ParameterKind::Standard, t_kivscandaten::ISO230_2);
    auto iso = ResultPanelLabels(oneCycle, 0);
    ASSERT_EQ(iso.size(), 10u);
    EXPECT_EQ(iso[4].caption, "\\mR\\x\\t020= " + none);
    EXPECT_EQ(greys(iso),
              (std::vector<bool>{true, true, true, true, true, false, false, false, false, false}));

    // Unidirectional: no reversal and nothing of the negative direction.
    auto oneWay = MeasuredRecord(
        ChannelTemplate(2, 2).Unidirectional(),
        [](int k, int p, int) { return std::optional<double>(k * p); }, t_kivscandaten::ISO230_2);
    iso = ResultPanelLabels(*oneWay, 0);
    EXPECT_EQ(greys(iso),
              (std::vector<bool>{false, false, true, true, true, true, true, false, false, false}));
    EXPECT_EQ(iso[5].caption, "B\\s max\\x\\t038= " + none);

    // Nothing measured yet: every label is grey.
    auto empty = MeasuredRecord(ChannelTemplate(2, 2), [](int, int, int) { return std::nullopt; });
    EXPECT_EQ(greys(ResultPanelLabels(*empty, 0)), std::vector<bool>(8, true));

    // Only channel Y: no panel for X.
    auto onlyY = MeasuredRecord(ChannelTemplate(2, 2).LogX(false).LogY(true),
                                [](int k, int p, int) { return std::optional<double>(k * p); });
    EXPECT_TRUE(ResultPanelLabels(*onlyY, 0).empty());
    EXPECT_EQ(ResultPanelLabels(*onlyY, 1).size(), 8u);
}

TEST(ResultPanel, DegreesInThePanels) {
    EXPECT_EQ(FormatResultValue(36.0, true), "0.01000\xB0");
    EXPECT_EQ(FormatResultValue(36.0, false), "36.000 ''");
    EXPECT_EQ(FormatResultValue(-1.2346, false), "-1.235 ''");

    auto record = MeasuredRecord(ChannelTemplate(2, 2), [](int, int, int d) {
        return std::optional<double>(d == 0 ? 36.0 : 0.0);
    });
    record->SetFlag(t_kivdaten::UnitDegrees, true);
    EXPECT_EQ(ResultPanelLabels(*record, 0)[4].caption, "U\\s max\\x\\t038= 0.01000\xB0");
}

} // namespace
