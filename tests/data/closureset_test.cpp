// The closure's measured-value files: the file records the polygon a measurement was taken
// with (surface at the first position, order, the values the readings were corrected by); the
// set-ups are gathered with that correction undone, and files that do not fit together are
// refused with their numbered message.
#include "data/closureset.h"
#include "data/kivdaten.h"
#include "settings/reginifile.h"
#include "support/templatebuilder.h"
#include "support/testfolder.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "values/messwertdatei.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSurfaces = 8;

double tableError(int position) {
    const double t = 2.0 * std::numbers::pi * position / kSurfaces;
    return 3.0 * std::sin(t) + 1.0 * std::sin(2 * t);
}
// The polygon's true face errors (sum 0), in the sign of the polygon file.
const double kFaces[kSurfaces] = {0.8, -0.3, 0.1, -0.6, 0.4, 0.2, -0.9, 0.3};
// What its certificate says, which the measurement corrected the readings by.
const double kCertificate[kSurfaces] = {0.5, 0.0, 0.0, -0.5, 0.5, 0.0, -1.0, 0.5};

struct Closure : ::testing::Test {
    Closure() {
        auto polygon = std::make_unique<t_kivpolygon>();
        polygon->SetValue(t_kivpolygon::ValueIndex::Surfaces, kSurfaces);
        polygon->name = "P8";
        for (int s = 0; s < kSurfaces; ++s)
            polygon->SetError(s, kCertificate[s], 0.25);
        polygons.InsertItem(std::move(polygon), -1);
    }

    // A set-up measured as the program measures it: a full circle over the polygon (9
    // positions, the first surface again at 360°), 2 cycles, X only, the reading the table and
    // the face give plus the instrument's zero, stored with the polygon's correction; then
    // written to its file and read back.
    std::unique_ptr<t_kivdaten> setUp(int first, bool descending, double zero = 5.0) {
        t_kivvorlage t = TemplateBuilder()
                             .Kind(t_kivvorlage::FullCircle)
                             .Cycles(2)
                             .Unidirectional()
                             .PolygonCorrection("P8", polygons)
                             .Build();
        t.name = "Closure";
        t_kivdaten measured;
        measured.Prepare(t_messwertfileobject::PrepareKind::NewMeasurement, 0, &t);
        measured.Template().firstSurface = first;
        measured.Template().surfaceOrder = descending ? 1 : 0;
        const t_kivvorlage& used = measured.Template();
        const double sigma = descending ? 1.0 : -1.0;
        for (int p = 1; p <= kSurfaces + 1; ++p)
            for (int cycle = 1; cycle <= 2; ++cycle) {
                const int s = used.SurfaceOf(p - 1);
                const double reading = tableError((p - 1) % kSurfaces) + sigma * kFaces[s] + zero +
                                       (cycle == 1 ? 0.01 : -0.01) * (p % 3 - 1);
                double correction =
                    used.PointValue(p - 1, t_kivvorlage::PointKind::XSurfaceCorrection);
                if (used.surfaceOrder == 0) correction = -correction;
                measured.ReadingCell(0, cycle, 0, p)->Store(reading - correction);
            }
        auto loaded = std::make_unique<t_kivdaten>();
        EXPECT_TRUE(loaded->LoadFile(*measured.BuildFile()));
        return loaded;
    }

    ClosureInput gather(const std::vector<std::unique_ptr<t_kivdaten>>& records) {
        std::vector<std::string> paths;
        std::vector<const t_kivdaten*> list;
        for (size_t i = 0; i < records.size(); ++i) {
            paths.push_back("S" + std::to_string(i + 1) + ".ASC");
            list.push_back(records[i].get());
        }
        return GatherClosure(paths, list, 0);
    }

    TestFolder folder;
    t_kivpolygonliste polygons{folder.File("kiv.POL")};
};

TEST_F(Closure, TheFileKeepsThePolygonItsReadingsWereCorrectedBy) {
    const auto record = setUp(3, true);
    ASSERT_TRUE(record->polygonRecord);
    EXPECT_EQ(record->polygonRecord->templateName, "Closure");
    EXPECT_EQ(record->polygonRecord->polygonName, "P8");
    EXPECT_EQ(record->polygonRecord->xErrors,
              std::vector<double>(std::begin(kCertificate), std::end(kCertificate)));
    EXPECT_EQ(record->polygonRecord->yErrors, std::vector<double>(kSurfaces, 0.25));
    EXPECT_EQ(record->Template().firstSurface, 3);
    EXPECT_EQ(record->Template().surfaceOrder, 1);

    // A file of an earlier version (no such lines) loads as before, without the record.
    auto file = record->BuildFile();
    auto& comments = file->Series(t_kivdaten::FileSeries::Header)->comments;
    std::erase_if(comments, [](const std::string& line) {
        return line.rfind("Polygon", 0) == 0 || line.rfind("Messvorlage", 0) == 0;
    });
    t_kivdaten old;
    ASSERT_TRUE(old.LoadFile(*file));
    EXPECT_FALSE(old.polygonRecord);
    EXPECT_EQ(old.Template().firstSurface, 1);
}

// Four set-ups two surfaces apart (harmonic 4 lost): the certificate's correction is undone,
// the face errors come back in the polygon file's sign, and stored as the polygon's values
// they make a new measurement read the table's curve alone.
TEST_F(Closure, FaceErrorsStoredAsThePolygonLeaveTheTableCurve) {
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        std::vector<std::unique_ptr<t_kivdaten>> records;
        for (int first : {1, 3, 5, 7})
            records.push_back(setUp(first, descending, first * 1.5));
        const ClosureInput in = gather(records);
        ASSERT_TRUE(in.ok()) << in.message;
        EXPECT_EQ(in.correctionUndone, std::vector<bool>(4, true));
        const ClosureSolution r = SolveClosure(in.problem);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.unseparable, std::vector<int>{4});
        for (int i = 0; i < kSurfaces; ++i) {
            // Harmonic 4 over 8 points alternates in sign.
            double lostFace = 0.0;
            for (int j = 0; j < kSurfaces; ++j)
                lostFace += kFaces[j] * (j % 2 ? -1.0 : 1.0) / kSurfaces;
            EXPECT_NEAR(r.faces[static_cast<size_t>(i)], kFaces[i] - lostFace * (i % 2 ? -1 : 1),
                        0.02)
                << "surface " << i + 1;
            EXPECT_NEAR(r.table[static_cast<size_t>(i)], tableError(i), 0.02) << i + 1;
        }
    }

    // All eight set-ups: everything separated; store and measure again from surface 6.
    std::vector<std::unique_ptr<t_kivdaten>> records;
    for (int first = 1; first <= kSurfaces; ++first)
        records.push_back(setUp(first, false, -first));
    const ClosureInput in = gather(records);
    ASSERT_TRUE(in.ok()) << in.message;
    const ClosureSolution r = SolveClosure(in.problem);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.unseparable.empty());
    std::vector<double> previous;
    std::string message;
    ASSERT_EQ(StoreClosurePolygon(polygons, "P8", 0, r.faces, previous, message),
              ClosureMessage::None)
        << message;
    EXPECT_EQ(previous, std::vector<double>(std::begin(kCertificate), std::end(kCertificate)));
    t_kivpolygonliste reread(folder.File("kiv.POL"));
    reread.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    const auto* stored = dynamic_cast<const t_kivpolygon*>(reread.FindByName("P8"));
    ASSERT_TRUE(stored);
    EXPECT_NEAR(stored->XError(2), r.faces[2], 1e-9);
    EXPECT_EQ(stored->YError(2), 0.25); // the other channel's values stay
    const auto again = setUp(6, false, 2.0);
    const t_kivscandaten& x = *again->Channel(0);
    for (int p = 1; p <= kSurfaces; ++p)
        EXPECT_NEAR(x.CycleColumn(1, 0)[p - 1].Value() - 2.0, tableError(p - 1), 0.03) << p;

    EXPECT_EQ(StoreClosurePolygon(polygons, "P9", 0, r.faces, previous, message),
              ClosureMessage::PolygonMissing);
    EXPECT_EQ(
        StoreClosurePolygon(polygons, "P8", 0, std::vector<double>(6, 0.0), previous, message),
        ClosureMessage::PolygonSize);
}

TEST_F(Closure, FilesThatDoNotFitTogetherAreRefused) {
    using Records = std::vector<std::unique_ptr<t_kivdaten>>;
    struct Case {
        const char* what;
        int refusal;
        std::function<void(Records&)> spoil;
    };
    const Case cases[] = {
        {"one file", ClosureMessage::OneSetup, [](Records& r) { r.resize(1); }},
        {"an earlier version's file", ClosureMessage::NoPolygonRecord,
         [](Records& r) { r[1]->polygonRecord.reset(); }},
        {"another template", ClosureMessage::OtherTemplate,
         [](Records& r) { r[2]->polygonRecord->templateName = "Other"; }},
        {"another polygon", ClosureMessage::OtherPolygon,
         [](Records& r) { r[1]->polygonRecord->polygonName = "P8b"; }},
        {"another polygon size", ClosureMessage::OtherPolygon,
         [](Records& r) { r[1]->polygonRecord->xErrors.push_back(0.0); }},
        {"other directions", ClosureMessage::OtherPositions,
         [](Records& r) { r[1]->Channel(0)->bidirectional = true; }},
        {"not the polygon's turn", ClosureMessage::NotAFullTurn,
         [](Records& r) {
             for (auto& record : r) {
                 record->polygonRecord->xErrors.resize(6);
                 record->polygonRecord->yErrors.resize(6);
             }
         }},
        {"mixed surface orders", ClosureMessage::MixedOrder,
         [](Records& r) { r[2]->Template().surfaceOrder = 1; }},
        {"a surface used twice", ClosureMessage::SurfaceTwice,
         [](Records& r) { r[2]->Template().firstSurface = 1; }},
        {"a position without readings", ClosureMessage::PositionNotMeasured,
         [](Records& r) {
             for (int cycle = 1; cycle <= 2; ++cycle)
                 r[1]->Channel(0)->CycleColumn(cycle, 0)[4] = MeasuredValue();
         }},
        {"channel not measured", ClosureMessage::ChannelNotMeasured,
         [](Records& r) { r[1]->Channel(0)->active = false; }},
    };
    for (const Case& c : cases) {
        Records records;
        for (int first : {1, 4, 6})
            records.push_back(setUp(first, false));
        c.spoil(records);
        const ClosureInput in = gather(records);
        EXPECT_EQ(in.refusal, c.refusal) << c.what << ": " << in.message;
        EXPECT_FALSE(in.message.empty()) << c.what;
    }
}

} // namespace
