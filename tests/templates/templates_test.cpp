#include "support/testfolder.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include "base/log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<double> positionsOf(const t_kivvorlage& t) {
    std::vector<double> out;
    for (int i = 0; i < t.GetInt(1); ++i)
        out.push_back(t.PointValue(i, 0));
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
        p.SetValue(0, c.set);
        EXPECT_EQ(p.Surfaces(), c.surfaces) << c.set;
    }
    p.SetValue(0, 36);
    EXPECT_EQ(p.LineCount(), 6);
    for (int s = 0; s < 36; ++s)
        p.SetError(s, s + 1, -(s + 1) / 10.0);
    EXPECT_EQ(p.GetLine(5), "31;32;33;34;35;36;-3.1;-3.2;-3.3;-3.4;-3.5;-3.6");
    EXPECT_EQ(p.GetValue(100), 10.0);
    p.SetValue(0, 7);
    EXPECT_EQ(p.GetValue(100), 51.429); // 360 / 7 to three decimals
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
    EXPECT_EQ(t.GetValue(4), 72.0);
    EXPECT_EQ(t.LineCount(), 5);

    const struct {
        int index;
        double value;
        double stored;
    } cases[] = {
        {5, 21, 5},
        {5, 20, 20},
        {5, 0.5, 20},
        {5, 1.5, 2}, // cycles: integers 1..20, halves
                     // to even
        {1, 101, 6},
        {1, 1, 6},
        {6, 3, 0},
        {6, 2, 2},
        {7, 0, 5},
        {7, 0.25, 0.25},
        {9, 32, 1},
        {0, 4, 0},
        {0, 3, 3},
    };
    for (const auto& c : cases) {
        t.SetValue(c.index, c.value);
        EXPECT_EQ(t.GetValue(c.index), c.stored) << c.index << " <- " << c.value;
    }

    t_kivvorlage pitch;
    pitch.SetValue(0, 1);
    pitch.SetValue(3, 10);
    pitch.SetValue(4, 15);
    pitch.SetValue(6, 1);
    pitch.SetFlag(t_kivvorlage::LogY, true);
    pitch.SetFlag(t_kivvorlage::Unidirectional, true);
    pitch.SetFlag(t_kivvorlage::NoCorrection, true);
    EXPECT_EQ(
        pitch.DisplayName(),
        "Pitch circle - KOR=[-] ZYK=5 N=6 CH=XY\xB0 POS=QPGS\xB0 SP=10\xB0 DP=15\xB0 unidir.");
    EXPECT_EQ(positionsOf(pitch), (std::vector<double>{10, 25, 40, 55, 70, 85}));
    EXPECT_EQ(pitch.GetValue(100), 85.0);
}

TEST(Template, PolygonSurfacesAlongThePositions) {
    t_kivpolygonliste polygons("");
    auto poly = std::make_unique<t_kivpolygon>();
    poly->SetValue(0, 12);
    poly->name = "P12";
    for (int s = 0; s < 12; ++s)
        poly->SetError(s, s, 100 + s);
    polygons.InsertItem(std::move(poly), -1);

    t_kivvorlage t;
    t.SetFlag(t_kivvorlage::PolygonCorrection, true);
    t.ResolvePolygon(std::string("P12"), polygons);
    ASSERT_TRUE(t.HasFlag(t_kivvorlage::UsesPolygon));
    EXPECT_EQ(t.GetInt(1), 13);
    EXPECT_EQ(t.GetValue(4), 30.0);
    EXPECT_EQ(t.PointValue(12, 0), 360.0);
    EXPECT_EQ(t.SurfaceOf(12), 0);
    EXPECT_EQ(t.GetValue(101), 12.0);
    EXPECT_EQ(t.GetLine(101), "P12");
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
        EXPECT_EQ(t.PointValue(c.position, 3), c.surface);
        EXPECT_EQ(t.PointValue(c.position, 4), 100 + c.surface);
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
    t.SetValue(0, 2);
    t.SetValue(1, 3);
    t.SetPoint(0, 0, 0, 0);
    t.SetPoint(1, 10, 0, 0);
    t.SetPoint(2, 25, 0, 0);
    t.SetValue(4, 10);
    t.SetValue(1, 5);
    EXPECT_EQ(positionsOf(t), (std::vector<double>{0, 10, 25, 35, 45}));

    t.SetValue(1, 3);
    t.SetPoint(0, 10, 1, 2);
    t.SetPoint(1, 5, 3, 4);
    t.SetPoint(2, 5, 5, 6);
    EXPECT_FALSE(t.SortPositions());
    EXPECT_EQ(positionsOf(t), (std::vector<double>{5, 5, 10}));
    EXPECT_EQ(t.PointValue(2, 1), 1.0); // corrections travel with their position
    EXPECT_EQ(t.PointValue(2, 2), 2.0);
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
        p->SetValue(0, 24);
        p->name = "Polygon 24 'A'";
        p->comment = "calibrated 2026";
        for (int s = 0; s < 24; ++s)
            p->SetError(s, xError(s), yError(s));
        polygons.InsertItem(std::move(p), -1);
        polygons.Save(10, 0);

        t_kivvorlagenliste templates(mvl);
        for (int kind = 0; kind < 3; ++kind) {
            for (int n : {15, 36}) {
                auto t = std::make_unique<t_kivvorlage>();
                t->SetValue(0, kind);
                t->SetValue(3, 5.5);
                t->SetValue(4, 7.25);
                t->SetValue(1, n);
                t->SetValue(5, 3);
                t->SetValue(6, kind);
                for (int i = 0; i < n; ++i)
                    t->SetPoint(i, kind == 2 ? 1.5 * i * i : t->PointValue(i, 0), 0.1 * i,
                                -0.2 * i);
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
        templates.Save(10, 0);
    }
    t_kivpolygonliste polygons(pol);
    polygons.Load(10, 0);
    ASSERT_EQ(polygons.Count(), 1);
    const auto* p = static_cast<const t_kivpolygon*>(polygons.ItemAt(0));
    EXPECT_EQ(p->name, "Polygon 24 'A'");
    EXPECT_EQ(p->comment, "calibrated 2026");
    for (int s = 0; s < 24; ++s) {
        EXPECT_EQ(p->XError(s), xError(s)) << s;
        EXPECT_EQ(p->YError(s), yError(s)) << s;
    }
    t_kivvorlagenliste templates(mvl);
    templates.Load(10, 0);
    templates.ResolvePolygons(polygons);
    ASSERT_EQ(templates.Count(), 7);
    for (int kind = 0; kind < 3; ++kind) {
        for (int n : {15, 36}) {
            const auto* t = static_cast<const t_kivvorlage*>(
                templates.FindByName("T" + std::to_string(kind) + "_" + std::to_string(n)));
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetInt(1), n);
            EXPECT_EQ(t->GetInt(5), 3);
            EXPECT_EQ(t->recordTemplate, "[PROGRAMM]\\STANDARD.PVL");
            for (int i = 0; i < n; ++i) {
                const double expected =
                    kind == 2 ? 1.5 * i * i : (kind == 0 ? i * (360.0 / (n - 1)) : 5.5 + 7.25 * i);
                EXPECT_NEAR(t->PointValue(i, 0), expected, kind == 0 ? 1e-3 * i : 1e-12)
                    << t->name << " " << i;
                EXPECT_DOUBLE_EQ(t->PointValue(i, 1), 0.1 * i) << t->name << " " << i;
                EXPECT_DOUBLE_EQ(t->PointValue(i, 2), -0.2 * i) << t->name << " " << i;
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
    templates.Load(10, 0);
    ASSERT_EQ(templates.Count(), 3);
    const auto* variable = static_cast<const t_kivvorlage*>(templates.FindByName("Variable"));
    EXPECT_EQ(positionsOf(*variable),
              (std::vector<double>{0, 11, 22, 33, 44, 55, 66, 77, 88, 99, 109, 119}));
    EXPECT_EQ(variable->PointValue(9, 1), 1.0);
    EXPECT_EQ(variable->PointValue(10, 1), 0.0);
    const auto* pitch = static_cast<const t_kivvorlage*>(templates.FindByName("Pitch"));
    EXPECT_EQ(positionsOf(*pitch), (std::vector<double>{10, 30, 50, 70}));
    const auto* var3 = static_cast<const t_kivvorlage*>(templates.FindByName("Var3"));
    EXPECT_EQ(positionsOf(*var3), (std::vector<double>{7, 27, 47}));

    // Saved again, the file holds the last block too.
    templates.Save(10, 0);
    EXPECT_NE(ReadBytes(mvl).find("Item2_6=109;119;0;0;0;0"), std::string::npos) << ReadBytes(mvl);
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
    polygons.Load(10, 0);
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
