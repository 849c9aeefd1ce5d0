#include "support/testfolder.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include "base/log.h"
#include "settings/reginifile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Value = t_kivvorlage::ValueIndex;
using Point = t_kivvorlage::PointKind;
using PolygonValue = t_kivpolygon::ValueIndex;

std::vector<double> positionsOf(const t_kivvorlage& t) {
    std::vector<double> out;
    for (int i = 0; i < t.GetInt(Value::Positions); ++i)
        out.push_back(t.PointValue(i, Point::Position));
    return out;
}

TEST(Polygon, SurfacesRangeAndLines) {
    t_kivpolygon p;
    EXPECT_EQ(p.name, "Polygon  -  N=6");
    const struct {
        double set;
        int surfaces;
    } cases[] = {{2, 6}, {37, 6}, {3.4, 3}, {36, 36}, {12.5, 12}, {13.5, 14}, {-5, 14}};
    for (const auto& c : cases) {
        p.SetValue(PolygonValue::Surfaces, c.set);
        EXPECT_EQ(p.Surfaces(), c.surfaces) << c.set;
    }
    p.SetValue(PolygonValue::Surfaces, 36);
    EXPECT_EQ(p.LineCount(), 6);
    for (int s = 0; s < 36; ++s)
        p.SetError(s, s + 1, -(s + 1) / 10.0);
    EXPECT_EQ(p.GetLine(5), "31;32;33;34;35;36;-3.1;-3.2;-3.3;-3.4;-3.5;-3.6");
    EXPECT_EQ(p.GetValue(PolygonValue::Pitch), 10.0);
    p.SetValue(PolygonValue::Surfaces, 7);
    EXPECT_EQ(p.GetValue(PolygonValue::Pitch), 51.429); // 360 / 7 to three decimals
    EXPECT_EQ(p.SurfaceAngle(7), -1.0);
    EXPECT_EQ(p.XError(6), 7.0);
    EXPECT_EQ(p.XError(7), 0.0); // surplus entries dropped
}

TEST(Polygon, BlockLineWithoutYPartKeepsTheYErrors) {
    t_kivpolygon p;
    p.SetError(0, 1, 9);
    p.SetLine(2, "5;6;x");
    EXPECT_EQ(p.XError(0), 5.0);
    EXPECT_EQ(p.XError(1), 6.0);
    EXPECT_EQ(p.XError(2), 0.0);
    EXPECT_EQ(p.YError(0), 9.0);
}

TEST(Template, DefaultsRangesAndDisplayNames) {
    t_kivvorlage t;
    EXPECT_EQ(t.name, "Full circle - KOR=[Man] ZYK=5 N=6");
    EXPECT_EQ(positionsOf(t), (std::vector<double>{0, 72, 144, 216, 288, 360}));
    EXPECT_EQ(t.GetValue(Value::Step), 72.0);
    EXPECT_EQ(t.LineCount(), 5);

    const struct {
        int index;
        double value;
        double stored;
    } cases[] = {
        {Value::Cycles, 21, 5},     {Value::Cycles, 20, 20},   {Value::Cycles, 0.5, 20},
        {Value::Cycles, 1.5, 2}, // integers 1..20, halves to even
        {Value::Positions, 101, 6}, {Value::Positions, 1, 6},  {Value::Procedure, 3, 0},
        {Value::Procedure, 2, 2},   {Value::StartupWay, 0, 5}, {Value::StartupWay, 0.25, 0.25},
        {Value::Flags, 32, 1},      {Value::Kind, 4, 0},       {Value::Kind, 3, 3},
    };
    for (const auto& c : cases) {
        t.SetValue(c.index, c.value);
        EXPECT_EQ(t.GetValue(c.index), c.stored) << c.index << " <- " << c.value;
    }

    t_kivvorlage pitch;
    pitch.SetValue(Value::Kind, t_kivvorlage::PitchCircle);
    pitch.SetValue(Value::FirstPosition, 10);
    pitch.SetValue(Value::Step, 15);
    pitch.SetValue(Value::Procedure, t_kivvorlage::QuasiPilgrim);
    pitch.SetFlag(t_kivvorlage::LogY, true);
    pitch.SetFlag(t_kivvorlage::Unidirectional, true);
    pitch.SetFlag(t_kivvorlage::NoCorrection, true);
    EXPECT_EQ(
        pitch.DisplayName(),
        "Pitch circle - KOR=[-] ZYK=5 N=6 CH=XY\xB0 POS=QPGS\xB0 SP=10\xB0 DP=15\xB0 unidir.");
    EXPECT_EQ(positionsOf(pitch), (std::vector<double>{10, 25, 40, 55, 70, 85}));
    EXPECT_EQ(pitch.GetValue(Value::MeasuringSpan), 85.0);
}

TEST(Template, PolygonSurfacesAlongThePositions) {
    t_kivpolygonliste polygons("");
    auto poly = std::make_unique<t_kivpolygon>();
    poly->SetValue(PolygonValue::Surfaces, 12);
    poly->name = "P12";
    for (int s = 0; s < 12; ++s)
        poly->SetError(s, s, 100 + s);
    polygons.InsertItem(std::move(poly), -1);

    t_kivvorlage t;
    t.SetFlag(t_kivvorlage::PolygonCorrection, true);
    t.ResolvePolygon(std::string("P12"), polygons);
    ASSERT_TRUE(t.HasFlag(t_kivvorlage::UsesPolygon));
    EXPECT_EQ(t.GetInt(Value::Positions), 13);
    EXPECT_EQ(t.GetValue(Value::Step), 30.0);
    EXPECT_EQ(t.PointValue(12, Point::Position), 360.0);
    EXPECT_EQ(t.SurfaceOf(12), 0);
    EXPECT_EQ(t.GetValue(Value::PolygonSurfaces), 12.0);
    EXPECT_EQ(t.GetLine(t_kivvorlage::LineIndex::PolygonInUse), "P12");
    EXPECT_EQ(t.DisplayName(), "Full circle - KOR=P12 ZYK=5 N=13");

    const struct {
        int order, first, position, surface;
    } cases[] = {
        {1, 1, 0, 0}, {1, 1, 1, 11}, {1, 1, 2, 10}, {0, 3, 0, 2}, {0, 3, 10, 0}, {1, 3, 5, 9},
    };
    for (const auto& c : cases) {
        t.surfaceOrder = c.order;
        t.firstSurface = c.first;
        EXPECT_EQ(t.SurfaceOf(c.position), c.surface)
            << c.order << "/" << c.first << "/" << c.position;
        EXPECT_EQ(t.PointValue(c.position, Point::XSurfaceCorrection), c.surface);
        EXPECT_EQ(t.PointValue(c.position, Point::YSurfaceCorrection), 100 + c.surface);
    }

    t_kivvorlage missing;
    missing.SetFlag(t_kivvorlage::PolygonCorrection, true);
    missing.polygonName = "gone";
    missing.ResolvePolygon(std::nullopt, polygons);
    EXPECT_FALSE(missing.HasFlag(t_kivvorlage::UsesPolygon));
    EXPECT_EQ(missing.polygonName, "gone"); // kept for when the polygon comes back
    EXPECT_EQ(missing.DisplayName(), "Full circle - KOR=[Man] ZYK=5 N=6");
}

TEST(Template, VariablePitchGrowsAndSortsPositions) {
    t_kivvorlage t;
    t.SetValue(Value::Kind, t_kivvorlage::VariablePitch);
    t.SetValue(Value::Positions, 3);
    t.SetPoint(0, 0, 0, 0);
    t.SetPoint(1, 10, 0, 0);
    t.SetPoint(2, 25, 0, 0);
    t.SetValue(Value::Step, 10);
    t.SetValue(Value::Positions, 5);
    EXPECT_EQ(positionsOf(t), (std::vector<double>{0, 10, 25, 35, 45}));

    t.SetValue(Value::Positions, 3);
    t.SetPoint(0, 10, 1, 2);
    t.SetPoint(1, 5, 3, 4);
    t.SetPoint(2, 5, 5, 6);
    EXPECT_FALSE(t.SortPositions());
    EXPECT_EQ(positionsOf(t), (std::vector<double>{5, 5, 10}));
    EXPECT_EQ(t.PointValue(2, Point::XCorrection), 1.0); // corrections travel with their position
    EXPECT_EQ(t.PointValue(2, Point::YCorrection), 2.0);
}

// Calibration values as a certificate gives them: a few decimals.
double xError(int s) {
    return (s * 37 % 41 - 20) / 100.0;
}
double yError(int s) {
    return (s * 53 % 29 - 14) / 1000.0;
}

// A realistic pair of files: every value must survive saving and loading.
TEST(TemplateFiles, RoundTripKeepsEveryValue) {
    TestFolder folder;
    const std::string pol = folder.File("kiv.POL"), mvl = folder.File("kiv.MVL");
    {
        t_kivpolygonliste polygons(pol);
        auto p = std::make_unique<t_kivpolygon>();
        p->SetValue(PolygonValue::Surfaces, 24);
        p->name = "Polygon 24 'A'";
        p->comment = "calibrated 2026";
        for (int s = 0; s < 24; ++s)
            p->SetError(s, xError(s), yError(s));
        polygons.InsertItem(std::move(p), -1);
        polygons.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);

        t_kivvorlagenliste templates(mvl);
        for (int kind = 0; kind < 3; ++kind) {
            for (int n : {15, 36}) {
                auto t = std::make_unique<t_kivvorlage>();
                t->SetValue(Value::Kind, kind);
                t->SetValue(Value::FirstPosition, 5.5);
                t->SetValue(Value::Step, 7.25);
                t->SetValue(Value::Positions, n);
                t->SetValue(Value::Cycles, 3);
                t->SetValue(Value::Procedure, kind);
                for (int i = 0; i < n; ++i)
                    t->SetPoint(i, kind == 2 ? 1.5 * i * i : t->PointValue(i, Point::Position),
                                0.1 * i, -0.2 * i);
                t->recordTemplate = "[PROGRAMM]\\STANDARD.PVL";
                t->name = "T" + std::to_string(kind) + "_" + std::to_string(n);
                templates.InsertItem(std::move(t), -1);
            }
        }
        auto withPolygon = std::make_unique<t_kivvorlage>();
        withPolygon->SetFlag(t_kivvorlage::PolygonCorrection, true);
        withPolygon->polygonName = "Polygon 24 'A'";
        withPolygon->name = "With polygon";
        templates.InsertItem(std::move(withPolygon), -1);
        templates.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    }
    t_kivpolygonliste polygons(pol);
    polygons.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    ASSERT_EQ(polygons.Count(), 1);
    const auto* p = static_cast<const t_kivpolygon*>(polygons.ItemAt(0));
    EXPECT_EQ(p->name, "Polygon 24 'A'");
    EXPECT_EQ(p->comment, "calibrated 2026");
    for (int s = 0; s < 24; ++s) {
        EXPECT_EQ(p->XError(s), xError(s)) << s;
        EXPECT_EQ(p->YError(s), yError(s)) << s;
    }
    t_kivvorlagenliste templates(mvl);
    templates.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    templates.ResolvePolygons(polygons);
    ASSERT_EQ(templates.Count(), 7);
    for (int kind = 0; kind < 3; ++kind) {
        for (int n : {15, 36}) {
            const auto* t = static_cast<const t_kivvorlage*>(
                templates.FindByName("T" + std::to_string(kind) + "_" + std::to_string(n)));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetInt(Value::Positions), n);
            EXPECT_EQ(t->GetInt(Value::Cycles), 3);
            EXPECT_EQ(t->recordTemplate, "[PROGRAMM]\\STANDARD.PVL");
            for (int i = 0; i < n; ++i) {
                const double expected =
                    kind == 2 ? 1.5 * i * i : (kind == 0 ? i * (360.0 / (n - 1)) : 5.5 + 7.25 * i);
                EXPECT_NEAR(t->PointValue(i, Point::Position), expected,
                            kind == 0 ? 1e-3 * i : 1e-12)
                    << t->name << " " << i;
                EXPECT_DOUBLE_EQ(t->PointValue(i, Point::XCorrection), 0.1 * i)
                    << t->name << " " << i;
                EXPECT_DOUBLE_EQ(t->PointValue(i, Point::YCorrection), -0.2 * i)
                    << t->name << " " << i;
            }
        }
    }
    const auto* linked = static_cast<const t_kivvorlage*>(templates.FindByName("With polygon"));
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(linked->HasFlag(t_kivvorlage::UsesPolygon));
    EXPECT_EQ(templates.CountUsers(p), 1);
}

// Earlier versions stored one position block too few.
TEST(TemplateFiles, OldLineCountKeepsDerivedPositions) {
    TestFolder folder;
    const std::string mvl = folder.File("kiv.MVL");
    WriteBytes(mvl,
               "[Messvorlagen]\r\nCount=3\r\nSelect=0\r\n"
               // kind 2, N = 12: positions 1..10 stored, 11 and 12 missing
               "Item0_1=_'Variable';''_\r\nItem0_2=0;2;12;0;0;10;5;0;5;5;1;0;0\r\n"
               "Item0_3=__\r\nItem0_4=__\r\n"
               "Item0_5=0;11;22;33;44;55;66;77;88;99;1;1;1;1;1;1;1;1;1;1;2;2;2;2;2;2;2;2;2;2\r\n"
               // kind 1, N = 4: no block at all
               "Item1_1=_'Pitch';''_\r\nItem1_2=0;1;4;0;10;20;5;0;5;5;1;0;0\r\nItem1_3=__\r\nItem1_"
               "4=__\r\n"
               // kind 2, N = 3: no block at all
               "Item2_1=_'Var3';''_\r\nItem2_2=0;2;3;0;7;20;5;0;5;5;1;0;0\r\nItem2_3=__\r\nItem2_4="
               "__\r\n");
    t_kivvorlagenliste templates(mvl);
    templates.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    ASSERT_EQ(templates.Count(), 3);
    const auto* variable = static_cast<const t_kivvorlage*>(templates.FindByName("Variable"));
    EXPECT_EQ(positionsOf(*variable),
              (std::vector<double>{0, 11, 22, 33, 44, 55, 66, 77, 88, 99, 109, 119}));
    EXPECT_EQ(variable->PointValue(9, Point::XCorrection), 1.0);
    EXPECT_EQ(variable->PointValue(10, Point::XCorrection), 0.0);
    const auto* pitch = static_cast<const t_kivvorlage*>(templates.FindByName("Pitch"));
    EXPECT_EQ(positionsOf(*pitch), (std::vector<double>{10, 30, 50, 70}));
    const auto* var3 = static_cast<const t_kivvorlage*>(templates.FindByName("Var3"));
    EXPECT_EQ(positionsOf(*var3), (std::vector<double>{7, 27, 47}));

    // Saved again, the file holds the last block too.
    templates.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    EXPECT_NE(ReadBytes(mvl).find("Item2_6=109;119;0;0;0;0"), std::string::npos) << ReadBytes(mvl);
}

TEST(TemplateFiles, ValueLineThatStopsEarlyLoadsAsItIsSaved) {
    // The empty third piece ends the value line: the count of positions stays cleared.
    TestFolder folder;
    const std::string mvl = folder.File("kiv.MVL");
    WriteBytes(mvl, "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\n"
                    "Item0_1=_'Stops early';''_\r\nItem0_2=0;2;;120;0;30;1;0;0;0;23;0;0\r\n"
                    "Item0_3=__\r\nItem0_4=__\r\n");
    const auto loadedLines = [&] {
        t_kivvorlagenliste templates(mvl);
        templates.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        std::vector<std::string> lines;
        const t_item& item = *templates.ItemAt(0);
        for (int j = 0; j < item.LineCount(); ++j)
            lines.push_back(item.GetLine(j));
        templates.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        return lines;
    };
    const auto first = loadedLines();
    EXPECT_EQ(first.size(), 4u); // no position, so no block line
    EXPECT_EQ(loadedLines(), first);
}

TEST(TemplateFiles, PolygonWithoutUsableSurfacesIsDroppedAndLogged) {
    TestFolder folder;
    const std::string pol = folder.File("kiv.POL");
    WriteBytes(pol, "[Polygons]\r\nCount=2\r\nSelect=1\r\n"
                    "Item0_1=_'Broken';''_\r\nItem0_2=0;40;0;0;0;0;0\r\nItem0_3=1;2;3\r\n"
                    "Item1_1=_'Good';''_\r\nItem1_2=0;3;0;0;0;0;0\r\nItem1_3=1;2;3;4;5;6\r\n");
    std::vector<std::string> log;
    SetLogSink([&](const std::string& line) { log.push_back(line); });
    t_kivpolygonliste polygons(pol);
    polygons.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    SetLogSink(nullptr);
    ASSERT_EQ(polygons.Count(), 1);
    EXPECT_EQ(polygons.ItemAt(0)->name, "Good");
    EXPECT_EQ(polygons.Current()->name, "Good");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Broken"), std::string::npos);

    t_kivvorlagenliste templates(folder.File("kiv.MVL"));
    auto t = std::make_unique<t_kivvorlage>();
    t->SetFlag(t_kivvorlage::PolygonCorrection, true);
    t->polygonName = "Broken";
    t->name = "uses broken";
    templates.InsertItem(std::move(t), -1);
    templates.ResolvePolygons(polygons);
    EXPECT_FALSE(
        static_cast<t_kivvorlage*>(templates.ItemAt(0))->HasFlag(t_kivvorlage::UsesPolygon));
}

} // namespace
