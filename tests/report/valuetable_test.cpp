#include "report/valuetable.h"

#include "base/numbertext.h"
#include "reportrecord.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Kind = ValueTable::RowKind;
using Rows = std::vector<std::vector<std::string>>;

// Row captions use the symbol font's arrows after "\2".
#define UP "\\2\xAD"
#define DOWN "\\2\xAF"
// Two lines, as the program writes line breaks.
const std::string kHeaderCaption = "Position (j)\r\nCharacteristic";

std::vector<std::string> captions(const ValueTable& t) {
    std::vector<std::string> out;
    for (const auto& row : t.cells)
        out.push_back(row.at(0));
    return out;
}

TEST(ValueTable, VdiTableWithRealAndDifferenceValues) {
    auto record = ThreeByTwoRecord(t_kivscandaten::VDI3441);
    record->SetFlag(t_kivdaten::TableRealValues, true);
    record->SetFlag(t_kivdaten::TableDifferences, true);
    const ValueTable t = FillValueTable(*record, 0, false, 16, 1);

    EXPECT_EQ(t.columns, 4);
    // Differences run to the previous position of the same run; position 1 to the last one.
    const Rows expected = {
        {kHeaderCaption, "0.0 \xB0", "10.0 \xB0", "20.0 \xB0"},
        {"x (1) " UP, "1.0", "2.0", "-1.0"},
        {"x (1) " DOWN, "0.0", "2.0", "1.0"},
        {"x (2) " UP, "3.0", "2.0", "-3.0"},
        {"x (2) " DOWN, "2.0", "2.0", "1.0"},
        {"x (1)\\sFF\\x " UP, "2.0", "1.0", "-3.0"},
        {"x (1)\\sFF\\x " DOWN, "-1.0", "2.0", "-1.0"},
        {"x (2)\\sFF\\x " UP, "6.0", "-1.0", "-5.0"},
        {"x (2)\\sFF\\x " DOWN, "1.0", "0.0", "-1.0"},
        {"\\mx\\x " UP, "2.0", "2.0", "-2.0"},
        {"\\mx\\x " DOWN, "1.0", "2.0", "1.0"},
        {"\\ms\\x", "1.4", "0.0", "0.7"},  // mean standard deviation
        {"\\nx\\x", "1.5", "2.0", "-0.5"}, // systematic deviation
        {"US", "1.0", "0.0", "3.0"},       // reversal span
        {"PSB", "8.5", "0.0", "4.2"},      // 2 × 3 × s̄
    };
    EXPECT_EQ(t.cells, expected);
    EXPECT_EQ(t.rowKinds, (std::vector<Kind>{Kind::Header, Kind::Real, Kind::Real, Kind::Real,
                                             Kind::Real, Kind::Difference, Kind::Difference,
                                             Kind::Difference, Kind::Difference, Kind::Mean,
                                             Kind::Mean, Kind::Characteristic, Kind::Characteristic,
                                             Kind::Characteristic, Kind::Characteristic}));
}

TEST(ValueTable, IsoCharacteristicRowsWithUnits) {
    auto record = ThreeByTwoRecord(t_kivscandaten::ISO230_2);
    record->SetFlag(t_kivdaten::ShowUnit, true);
    const ValueTable t = FillValueTable(*record, 0, false, 16, 1);
    const Rows expected = {
        {kHeaderCaption, "0.0 \xB0", "10.0 \xB0", "20.0 \xB0"},
        {"\\mx\\x " UP, "2.0 ''", "2.0 ''", "-2.0 ''"},
        {"\\mx\\x " DOWN, "1.0 ''", "2.0 ''", "1.0 ''"},
        {"\\ms\\x " UP, "1.4 ''", "0.0 ''", "1.4 ''"},
        {"\\ms\\x " DOWN, "1.4 ''", "0.0 ''", "0.0 ''"},
        {"BL", "1.0 ''", "0.0 ''", "-3.0 ''"},     // signed reversal
        {"PSB = R", "6.7 ''", "0.0 ''", "5.8 ''"}, // R = max(B + 2s↑ + 2s↓, 4s↑, 4s↓)
    };
    EXPECT_EQ(t.cells, expected);
}

// The measurement status window shows the table live: every reading, measured or not, and no
// characteristic rows, whatever the report options say.
TEST(ValueTable, LiveTableOfAMeasurementUnderWay) {
    // Cycle 1 complete, cycle 2 up to position 2 upwards.
    auto record = MeasuredRecord(ChannelTemplate(3, 2), [](int k, int p, int d) {
        return k == 1 || (d == 0 && p <= 2) ? std::optional<double>(p + 0.25 * d) : std::nullopt;
    });
    record->SetFlag(t_kivdaten::UnitDegrees, true);
    const ValueTable t = FillValueTable(*record, 0, true, 60, 1);
    const Rows expected = {
        {kHeaderCaption, "0.0 \xB0", "10.0 \xB0", "20.0 \xB0"},
        {"x (1) " UP, "0.0003", "0.0006", "0.0008"},
        {"x (1) " DOWN, "0.0003", "0.0006", "0.0009"},
        {"x (2) " UP, "0.0003", "0.0006", "-"},
        {"x (2) " DOWN, "-", "-", "-"},
        {"\\mx\\x " UP, "0.0003", "0.0006", "0.0008"},
        {"\\mx\\x " DOWN, "0.0003", "0.0006", "0.0009"},
    };
    EXPECT_EQ(t.cells, expected);

    // Not live, the same record shows only the means and the characteristic rows; where the
    // evaluation has no figure yet a "-" stands, never a 0.
    record->SetFlag(t_kivdaten::TableDifferences, true);
    const ValueTable report = FillValueTable(*record, 0, false, 60, 1);
    EXPECT_EQ(captions(report),
              (std::vector<std::string>{kHeaderCaption, "x (1)\\sFF\\x " UP, "x (1)\\sFF\\x " DOWN,
                                        "x (2)\\sFF\\x " UP, "x (2)\\sFF\\x " DOWN, "\\mx\\x " UP,
                                        "\\mx\\x " DOWN, "\\ms\\x", "\\nx\\x", "US", "PSB"}));
    EXPECT_EQ(report.cells[3], (Rows::value_type{"x (2)\\sFF\\x " UP, "-", "0.0003", "-"}));
    EXPECT_EQ(report.cells[4][1], "-");
}

// What the report shows where no figure exists: the edge cases of real records.
TEST(ValueTable, RecordsWithoutEveryFigure) {
    // Only channel Y: its table names y; channel X has none.
    auto onlyY = MeasuredRecord(ChannelTemplate(2, 2).LogX(false).LogY(true),
                                [](int k, int p, int) { return std::optional<double>(k * p); });
    EXPECT_EQ(FillValueTable(*onlyY, 0, false, 16, 1).Rows(), 0);
    const ValueTable y = FillValueTable(*onlyY, 1, false, 16, 1);
    EXPECT_EQ(captions(y), (std::vector<std::string>{kHeaderCaption, "\\my\\x " UP, "\\my\\x " DOWN,
                                                     "\\ms\\x", "\\ny\\x", "US", "PSB"}));

    // One cycle: no scatter, so the PSB row says so at every position.
    auto oneCycle = MeasuredRecord(ChannelTemplate(2, 1),
                                   [](int, int p, int d) { return std::optional<double>(p + d); });
    const ValueTable single = FillValueTable(*oneCycle, 0, false, 16, 1);
    EXPECT_EQ(single.cells.back(), (Rows::value_type{"PSB", " --- ", " --- "}));
    oneCycle->SetParameter(t_kivdaten::ParameterKind::Standard, t_kivscandaten::ISO230_2);
    EXPECT_EQ(FillValueTable(*oneCycle, 0, false, 16, 1).cells.back(),
              (Rows::value_type{"PSB = R", " --- ", " --- "}));
    // Nor is there a standard deviation of one reading: not a 0 either.
    const Rows::value_type none{" --- ", " --- "};
    const ValueTable iso = FillValueTable(*oneCycle, 0, false, 16, 1);
    const size_t rows = iso.cells.size();
    EXPECT_EQ(Rows::value_type(iso.cells[rows - 4].begin() + 1, iso.cells[rows - 4].end()), none);
    EXPECT_EQ(Rows::value_type(iso.cells[rows - 3].begin() + 1, iso.cells[rows - 3].end()), none);
    oneCycle->SetParameter(t_kivdaten::ParameterKind::Standard, t_kivscandaten::VDI3441);
    const ValueTable vdi = FillValueTable(*oneCycle, 0, false, 16, 1);
    EXPECT_EQ(vdi.cells[vdi.cells.size() - 4], (Rows::value_type{"\\ms\\x", " --- ", " --- "}));

    // Unidirectional: one row per cycle and one mean row, and no reversal where none was
    // measured.
    auto oneWay = MeasuredRecord(ChannelTemplate(2, 2).Unidirectional(),
                                 [](int k, int p, int) { return std::optional<double>(k + p); });
    oneWay->SetFlag(t_kivdaten::TableRealValues, true);
    const ValueTable uni = FillValueTable(*oneWay, 0, false, 16, 1);
    EXPECT_EQ(captions(uni),
              (std::vector<std::string>{kHeaderCaption, "x (1) " UP, "x (2) " UP, "\\mx\\x " UP,
                                        "\\ms\\x", "\\nx\\x", "US", "PSB"}));
    EXPECT_EQ(uni.cells[6], (Rows::value_type{"US", "-", "-"}));
    EXPECT_EQ(uni.cells[3], (Rows::value_type{"\\mx\\x " UP, "2.5", "3.5"}));
}

// The report splits long measurements into blocks of the maximum column count.
TEST(ValueTable, BlocksOfPositions) {
    auto record = MeasuredRecord(ChannelTemplate(40, 2), [](int k, int p, int d) {
        return std::optional<double>(0.1 * p + k - d);
    });
    struct Case {
        int count, first, columns;
        const char* firstHeader;
        const char* lastHeader;
    };
    const Case cases[] = {
        {16, 1, 17, "0.0 \xB0", "150.0 \xB0"},
        {16, 17, 17, "160.0 \xB0", "310.0 \xB0"},
        {16, 33, 9, "320.0 \xB0", "390.0 \xB0"},
        {60, 1, 41, "0.0 \xB0", "390.0 \xB0"}, // the status window's 60 columns
        {16, 41, 1, nullptr, nullptr},         // past the last position: captions only
        {16, 0, 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", first " << c.first);
        const ValueTable t = FillValueTable(*record, 0, false, c.count, c.first);
        EXPECT_EQ(t.columns, c.columns);
        EXPECT_EQ(t.Rows(), 7);
        for (const auto& row : t.cells)
            EXPECT_EQ(static_cast<int>(row.size()), c.columns);
        if (!c.firstHeader) continue;
        EXPECT_EQ(t.cells[0][1], c.firstHeader);
        EXPECT_EQ(t.cells[0].back(), c.lastHeader);
        // The mean of the position in the last column belongs to that position.
        const int last = c.first + c.columns - 2;
        EXPECT_EQ(t.cells[1].back(), FormatNumber(1, 0.1 * last + 1.5)) << last;
    }
}

TEST(ValueTable, DegreesWithAndWithoutTheUnit) {
    // A reversal span of 36'' at both positions.
    auto record = MeasuredRecord(ChannelTemplate(2, 2), [](int, int, int d) {
        return std::optional<double>(d == 0 ? 36.0 : 0.0);
    });
    record->SetFlag(t_kivdaten::UnitDegrees, true);
    EXPECT_EQ(FillValueTable(*record, 0, false, 16, 1).cells[5],
              (Rows::value_type{"US", "0.0100", "0.0100"}));
    record->SetFlag(t_kivdaten::ShowUnit, true);
    EXPECT_EQ(FillValueTable(*record, 0, false, 16, 1).cells[5],
              (Rows::value_type{"US", "0.0100 \xB0", "0.0100 \xB0"}));
}

TEST(ValueTable, ClipboardText) {
    ValueTable t;
    t.cells = {{kHeaderCaption, "0.0 \xB0"}, {"\\mx\\x \\2\xAD", "a\nb\r"}};
    EXPECT_EQ(ValueTableText(t), "Position (j)  Characteristic"
                                 "\t0.0 \xB0\r\n\\mx\\x \\2\xAD\ta b ");
    EXPECT_EQ(ValueTableText(ValueTable{}), "");
}

} // namespace

// Column headings carry the decimals that keep them apart and true: a 0.0495° pitch needs four
// (one decimal wrote neighbours alike, "356.1 °" twice, and 359.95° as "360.0 °").
TEST(ValueTable, HeadingsHaveTheDecimalsThePositionsNeed) {
    struct Case {
        double first, step;
        int positions, decimals;
    };
    const Case cases[] = {
        {355.05, 0.0495, 100, 4}, // a fine pitch up to 359.9505°
        {0, 9, 40, 1},            // a polygon's whole degrees
        {0, 7.5, 48, 1},
        {0, 0.25, 20, 2},
        {0, 360.0 / 7, 7, 1}, // no decimal writes it exactly: one tells the columns apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        auto record = MeasuredRecord(
            TemplateBuilder::PitchCircle(2, 1).FirstPosition(c.first).Step(c.step).Positions(
                c.positions),
            [](int, int, int) { return 1.0; });
        const t_kivscandaten& channel = *record->Channel(0);
        EXPECT_EQ(PositionDecimals(channel), c.decimals);
        const ValueTable table = FillValueTable(*record, 0, false, c.positions, 1);
        std::set<std::string> headings(table.cells[0].begin() + 1, table.cells[0].end());
        ASSERT_EQ(channel.Count(t_kivscandaten::CountKind::Positions), c.positions);
        EXPECT_EQ(headings.size(), static_cast<size_t>(c.positions));
    }
}
