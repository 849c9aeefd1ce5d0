#include "values/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A stand-in for the measured-value series of the file layer: constructible from its number.
struct FakeSeries : t_messwertarrayliste {
    explicit FakeSeries(int number) : seriesNumber(number) {}
    int seriesNumber;
};

// Column c, row r holds 100 c + r (valid).
void number(t_messwertmatrix& m) {
    for (int c = 0; c < m.Columns(); ++c)
        for (int r = 0; r < m.Rows(); ++r)
            m.Cell(c, r)->Store(100.0 * c + r);
}

struct Shape {
    int columns, rows, status;
};

Shape shape(const t_matrix& m) {
    return {m.Columns(), m.Rows(), m.Status()};
}

TEST(MeasuredValueMatrix, ResizesAfterTheRules) {
    struct Case {
        int columns, rows;
        bool ok;
        Shape after;
    } cases[] = {
        {4, 0, true, {0, 0, 0}},       // zero rows force zero columns
        {0, 5, true, {0, 0, 0}},       // zero columns force zero rows
        {-1, 10, true, {3, 10, 0}},    // keeps the column count
        {5, -1, true, {5, 4, 0}},      // keeps the row count
        {3, 7280, true, {3, 7280, 0}}, // largest column: 65520 bytes
        {3, 7281, false, {3, 4, -1}},  // 65529 bytes: refused, unchanged
        {-1, 2000000000, false, {3, 4, -1}},
        {3, 4, true, {3, 4, 0}},
    };
    for (const Case& c : cases) {
        t_messwertmatrix m(3, 4);
        number(m);
        EXPECT_EQ(m.SetSize(c.columns, c.rows, false), c.ok) << c.columns << "x" << c.rows;
        const Shape s = shape(m);
        EXPECT_EQ(s.columns, c.after.columns) << c.columns << "x" << c.rows;
        EXPECT_EQ(s.rows, c.after.rows) << c.columns << "x" << c.rows;
        EXPECT_EQ(s.status, c.after.status) << c.columns << "x" << c.rows;
        EXPECT_EQ(m.ColumnBytes(), m.Rows() * 9);
        EXPECT_EQ(m.List().ElementsPerBlock(), m.Rows());
        // Whatever stays keeps its values (clear not set).
        for (int col = 0; col < std::min(3, m.Columns()); ++col)
            for (int r = 0; r < std::min(4, m.Rows()); ++r)
                EXPECT_EQ(m.Cell(col, r)->Value(), 100.0 * col + r);
        // New cells are zero-filled.
        for (int col = 0; col < m.Columns(); ++col)
            for (int r = 0; r < m.Rows(); ++r)
                if (col >= 3 || r >= 4) {
                    EXPECT_EQ(m.Cell(col, r)->flags, 0);
                }
    }
}

TEST(MeasuredValueMatrix, ClearOnlyTouchesColumnsWhoseSizeChanges) {
    t_messwertmatrix m(2, 3);
    number(m);
    ASSERT_TRUE(m.SetSize(4, -1, true)); // only the column count changes: contents stay
    EXPECT_EQ(m.Cell(1, 2)->Value(), 102.0);
    ASSERT_TRUE(m.SetSize(-1, 5, true)); // rows change: cleared
    EXPECT_EQ(m.Cell(1, 2)->flags, 0);
    EXPECT_EQ(m.Cell(1, 2)->Value(), 0.0);
}

TEST(MeasuredValueMatrix, RefusedResizeAfterSuccessKeepsEverything) {
    t_messwertmatrix m(2, 7280);
    EXPECT_EQ(m.Status(), 0);
    m.Cell(1, 7279)->Store(5);
    int changes = 0;
    m.SetOnChange([&](t_matrix&) { ++changes; });
    EXPECT_FALSE(m.SetSize(2, 7281, true));
    EXPECT_EQ(m.Status(), -1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(m.Rows(), 7280);
    EXPECT_EQ(m.Cell(1, 7279)->Value(), 5.0);
    EXPECT_TRUE(m.SetSize(2, 7280, true)); // unchanged size: success at once, status 0
    EXPECT_EQ(m.Status(), 0);
    t_messwertmatrix refused(1, 8000);
    EXPECT_EQ(refused.Status(), -1);
    EXPECT_EQ(refused.Columns(), 0);
}

TEST(MeasuredValueMatrix, ChangeEventFollowsResizesAndFreedColumns) {
    t_messwertmatrix m(2, 2);
    int changes = 0;
    m.SetOnChange([&](t_matrix& sender) {
        EXPECT_EQ(&sender, &m);
        ++changes;
    });
    m.SetSize(3, 2, false);
    EXPECT_EQ(changes, 1); // once, though the measured-value matrix wraps the base resize
    m.FreeColumn(2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(m.ColumnValues(1), nullptr);
    EXPECT_EQ(m.Cell(1, 0), nullptr);
    m.FreeColumn(9); // out of range: ignored
    EXPECT_EQ(changes, 2);
    m.SetSize(-1, 3, false); // column size changes: the freed column is made again
    EXPECT_NE(m.ColumnValues(1), nullptr);
}

TEST(MeasuredValueMatrix, FillClipsToTheMatrix) {
    t_messwertmatrix m(3, 4);
    MeasuredValue v{};
    v.Store(7);
    EXPECT_TRUE(m.Fill(0, 2, v, 3, 99));
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(m.Cell(c, r)->Value(), (c < 2 && r >= 2) ? 7.0 : 0.0) << c << "," << r;
    EXPECT_FALSE(m.Fill(4, 9, v, 1, 4)); // columns beyond the matrix
    EXPECT_FALSE(m.Fill(1, 3, v, 3, 2));
    // Clearing (an all-zero cell) and a cell that only looks empty (-0, flags 0).
    EXPECT_TRUE(m.Fill(1, 1, MeasuredValue{}, 4, 4));
    EXPECT_EQ(m.Cell(0, 3)->Value(), 0.0);
    EXPECT_EQ(m.Cell(0, 3)->flags, 0);
    EXPECT_EQ(m.Cell(0, 2)->Value(), 7.0);
    EXPECT_EQ(m.Cell(1, 3)->Value(), 7.0);
    EXPECT_TRUE(m.Fill(3, 3, MeasuredValue{-0.0, 0}, 1, 4));
    EXPECT_TRUE(std::signbit(m.Cell(2, 0)->Value()));
}

TEST(MeasuredValueMatrix, TransposeSwapsColumnsAndRows) {
    t_messwertmatrix m(3, 5);
    number(m);
    m.Cell(2, 4)->Invalidate();
    const auto t = m.Transpose();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Columns(), 5);
    EXPECT_EQ(t->Rows(), 3);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(t->Cell(r, c)->Value(), m.Cell(c, r)->Value());
            EXPECT_EQ(t->Cell(r, c)->flags, m.Cell(c, r)->flags);
        }
    // Into an existing target of the right size whose cells are all overwritten.
    t_messwertmatrix target(5, 3);
    MeasuredValue junk{};
    junk.Store(-1);
    target.Fill(1, 5, junk, 1, 3);
    target.FreeColumn(2);
    ASSERT_TRUE(m.TransposeInto(target));
    EXPECT_EQ(target.Cell(1, 2)->Value(), 201.0);
    EXPECT_EQ(target.Cell(0, 0)->Value(), 0.0);
    EXPECT_EQ(target.Cell(0, 0)->flags, 3);
    // Into itself.
    ASSERT_TRUE(m.TransposeInto(m));
    EXPECT_EQ(m.Columns(), 5);
    EXPECT_EQ(m.Cell(4, 2)->Value(), 204.0);
    // Refused: 8000 columns would become 8000 rows.
    t_messwertmatrix wide(8000, 1);
    EXPECT_EQ(wide.Transpose(), nullptr);
    t_messwertmatrix small(1, 1);
    EXPECT_FALSE(wide.TransposeInto(small));
    EXPECT_EQ(small.Columns(), 1); // unchanged
    // Empty.
    t_messwertmatrix empty(0, 0);
    const auto e = empty.Transpose();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Columns(), 0);
}

TEST(MeasuredValueMatrix, SeriesBothWays) {
    t_messwertmatrix m(3, 4);
    number(m);
    m.Cell(1, 1)->flags = 0x81;
    const auto series = m.ToSeries<FakeSeries>();
    ASSERT_TRUE(series);
    EXPECT_EQ(series->seriesNumber, 0);
    EXPECT_EQ(series->Count(), 3);
    EXPECT_EQ(series->ValuesPerArray(), 4);
    EXPECT_EQ(series->ArrayBytes(), 36);
    EXPECT_EQ(0, std::memcmp(series->Item(2), m.ColumnValues(2), 36));
    // The copy is independent of the matrix.
    m.Cell(0, 0)->Store(-5);
    EXPECT_EQ(series->ValueAt(0, 0)->Value(), 0.0);

    t_messwertmatrix back(1, 1);
    EXPECT_FALSE(back.FromSeries(nullptr));
    ASSERT_TRUE(back.FromSeries(series.get()));
    EXPECT_EQ(back.Columns(), 3);
    EXPECT_EQ(back.Rows(), 4);
    EXPECT_EQ(back.Cell(1, 1)->flags, 0x81);
    EXPECT_EQ(back.Cell(2, 3)->Value(), 203.0);

    FakeSeries tooLong(0);
    tooLong.SetValuesPerArray(7281);
    tooLong.AddArray(tooLong.NewArray());
    EXPECT_FALSE(back.FromSeries(&tooLong));
    EXPECT_EQ(back.Columns(), 3); // refused: unchanged
}

// The arrays of a series as rows in one pass: the same as FromSeries and Transpose, across
// more arrays than one block of the pass, with an empty entry and a foreign flag.
TEST(MeasuredValueMatrix, SeriesTransposedInOnePass) {
    FakeSeries series(0);
    series.SetValuesPerArray(5);
    for (int i = 0; i < 130; ++i) {
        t_block array = series.NewArray();
        for (int k = 0; k < 5; ++k)
            AsValues(array.data())[k].Store(100.0 * i + k);
        series.AddArray(std::move(array));
    }
    series.FreeBlock(70);
    series.ValueAt(3, 4)->flags = 0x81;

    t_messwertmatrix lines, expected;
    ASSERT_TRUE(lines.FromSeries(&series));
    ASSERT_TRUE(lines.TransposeInto(expected));
    t_messwertmatrix m(2, 2);
    m.FreeColumn(1);
    ASSERT_TRUE(m.FromSeriesTransposed(&series));
    ASSERT_EQ(m.Columns(), 5);
    ASSERT_EQ(m.Rows(), 130);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(0, std::memcmp(m.ColumnValues(k), expected.ColumnValues(k), 130 * 9)) << k;
    EXPECT_EQ(m.Cell(4, 3)->flags, 0x81);
    EXPECT_EQ(m.Cell(2, 70)->flags, 0); // the empty entry

    EXPECT_FALSE(m.FromSeriesTransposed(nullptr));
    EXPECT_FALSE(
        m.FromSeriesTransposed(static_cast<const t_messwertarrayliste*>(&m.List()))); // its own
    FakeSeries tooLong(0);
    tooLong.SetValuesPerArray(1);
    for (int i = 0; i < 7281; ++i)
        tooLong.AddArray(tooLong.NewArray());
    EXPECT_FALSE(m.FromSeriesTransposed(&tooLong));
    EXPECT_EQ(m.Rows(), 130); // refused: unchanged
}

TEST(MeasuredValueMatrix, AssignCloneAndColumnCopy) {
    t_messwertmatrix m(4, 6);
    number(m);
    const auto clone = m.Clone();
    auto* c = dynamic_cast<t_messwertmatrix*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Cell(3, 5)->Value(), 305.0);

    t_messwertmatrix other(2, 6);
    EXPECT_TRUE(other.CopyColumn(m, 3, 1));
    EXPECT_EQ(other.Cell(1, 5)->Value(), 305.0);
    EXPECT_FALSE(other.CopyColumn(m, 4, 1)); // no such source column
    t_messwertmatrix shorter(1, 5);
    EXPECT_FALSE(shorter.CopyColumn(m, 0, 0)); // other column size

    t_matrix raw(2, 4, 3);
    EXPECT_FALSE(other.Assign(raw)); // 4-byte elements cannot become measured values
    EXPECT_EQ(other.Columns(), 2);
    t_matrix generic(1, 2, 1);
    EXPECT_TRUE(generic.Assign(m)); // a generic matrix takes the element size
    EXPECT_EQ(generic.ElementSize(), 9);
    EXPECT_EQ(generic.Columns(), 4);
    EXPECT_EQ(AsValues(generic.Column(2))[1].Value(), 201.0);
}

TEST(MeasuredValueMatrix, AdoptListChecksTheList) {
    t_messwertmatrix m(1, 1);
    t_messwertarrayliste list(5);
    list.AddArray(list.NewArray());
    list.AddArray(list.NewArray());
    list.Item(1)[4].Store(9);
    ASSERT_TRUE(m.AdoptList(&list, true));
    EXPECT_EQ(m.Columns(), 2);
    EXPECT_EQ(m.Rows(), 5);
    EXPECT_EQ(m.Cell(1, 4)->Value(), 9.0);
    t_blocklist wrong(4, 5);
    EXPECT_FALSE(m.AdoptList(&wrong, true));
    EXPECT_FALSE(m.AdoptList(nullptr, true));
    // The list is not owned: the matrix goes, the list stays usable.
    {
        t_messwertmatrix scoped(1, 1);
        ASSERT_TRUE(scoped.AdoptList(&list, true));
    }
    EXPECT_EQ(list.Item(1)[4].Value(), 9.0);
    // An owned list is freed with the matrix (no leak under the sanitizers).
    auto* owned = new t_messwertarrayliste(3);
    owned->AddArray(owned->NewArray());
    t_messwertmatrix owner(1, 1);
    ASSERT_TRUE(owner.AdoptList(owned, false));
    EXPECT_EQ(owner.Rows(), 3);
}

TEST(ValueArrayList, IndexedAccessStaysInside) {
    t_messwertarrayliste list(3);
    EXPECT_EQ(list.ArrayBytes(), 27);
    list.AddArray(list.NewArray());
    list.AddArray(list.NewArray());
    list.ValueAt(1, 2)->Store(4);
    EXPECT_EQ(list.Item(2), nullptr);
    EXPECT_EQ(list.Item(-1), nullptr);
    EXPECT_EQ(list.ValueAt(1, 3), nullptr);
    EXPECT_EQ(list.ValueAt(2, 0), nullptr);
    MeasuredValue target{};
    EXPECT_TRUE(list.CopyValue(2, 3, target));
    EXPECT_EQ(target.Value(), 4.0);
    EXPECT_FALSE(list.CopyValue(0, 1, target));
    EXPECT_FALSE(list.CopyValue(2, 4, target));
    EXPECT_EQ(list.AddArray(t_block(5)), -1); // wrong length refused
    list.DeleteArray(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ValueAt(0, 2)->Value(), 4.0);
    list.DeleteArray(7);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
