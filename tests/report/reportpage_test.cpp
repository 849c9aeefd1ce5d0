#include "report/reportpage.h"

#include "base/messagetext.h"
#include "base/programfile.h"
#include "platform/fake/recordingcanvas.h"
#include "records/printparam.h"
#include "report/recordchart.h"
#include "report/resultpanel.h"
#include "reportrecord.h"
#include "settings/elcglobalobject.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::fake::RecordingCanvas;
using Kind = ReportBlock::Kind;
using Op = RecordingCanvas::Op;

const std::string kFixtures = KIV_FIXTURES;

// Every part of the page switched on, as the report-parameter panel can choose it.
void ShowEverything(t_kivdaten& record) {
    for (int bit : {t_kivdaten::ShowX, t_kivdaten::ShowY, t_kivdaten::ShowText,
                    t_kivdaten::ShowGraphics, t_kivdaten::ShowLegend, t_kivdaten::ShowTable})
        record.SetFlag(bit, true);
}

// The blocks of a layout in short: H title, t text line, C chart, T table with its positions,
// R results, each with its channel.
std::string Outline(const ReportLayout& layout) {
    std::string out;
    for (const ReportBlock& b : layout.blocks) {
        if (!out.empty()) out += ' ';
        const std::string channel = b.channel == 1 ? "Y" : "X";
        switch (b.kind) {
        case Kind::Title:
            out += "H";
            break;
        case Kind::TextLine:
            out += "t";
            break;
        case Kind::Chart:
            out += "C" + channel;
            break;
        case Kind::Table:
            out += "T" + channel + ":" + std::to_string(b.firstPosition) + "-" +
                   std::to_string(b.firstPosition + b.positions - 1);
            break;
        case Kind::Results:
            out += "R" + channel;
            break;
        }
    }
    return out;
}

std::vector<std::string> Painted(const ReportPage& page) {
    RecordingCanvas canvas;
    page.Paint(canvas);
    return canvas.Texts();
}

// The value runs of the result panels ("= 1.234 ''"), in the order painted.
std::vector<std::string> PanelValues(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& t : texts)
        if (t.rfind("= ", 0) == 0) out.push_back(t);
    return out;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// What the page holds and in which order, for the shapes of measurement that change it.
TEST(ReportPage, ComposesThePartsTheRecordAndItsFlagsAskFor) {
    struct Case {
        const char* file;
        int maxColumns;
        bool text, charts;
        const char* outline;
    };
    const Case cases[] = {
        {"rotary-4x2.ASC", 16, true, true, "H t t CX TX:1-4 RX"},
        // Only channel Y measured: no X part at all.
        {"onlyy-5x2.ASC", 16, true, true, "H t t CY TY:1-5 RY"},
        // 40 positions in tables of 16, 16 and 8 …
        {"pitch-40x2.ASC", 16, false, true, "H CX TX:1-16 TX:17-32 TX:33-40 RX"},
        // … never more than the page's width holds at the width of their headings: 20 asked,
        // 17 fit …
        {"pitch-40x2.ASC", 20, false, false, "H TX:1-17 TX:18-34 TX:35-40 RX"},
        // … and a column count out of its range counts as 16.
        {"pitch-40x2.ASC", 3, false, false, "H TX:1-16 TX:17-32 TX:33-40 RX"},
        // Paper does not scroll: positions beyond three tables go on in further tables.
        {"pitch-40x2.ASC", 12, false, false, "H TX:1-12 TX:13-24 TX:25-36 TX:37-40 RX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " columns " + std::to_string(c.maxColumns));
        t_kivdaten record;
        ASSERT_TRUE(LoadMeasurement(kFixtures + "/" + c.file, record));
        ShowEverything(record);
        record.SetFlag(t_kivdaten::ShowText, c.text);
        record.SetFlag(t_kivdaten::ShowGraphics, c.charts);
        ReportSettings settings;
        settings.maxColumns = c.maxColumns;
        settings.recordText = {"Sample RT-400", "Operator A", "", ""}; // blank ends left out
        ReportPage page(record);
        page.Layout(settings);
        std::string expected = c.outline;
        expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
        std::string outline = Outline(page.PageLayout());
        outline.erase(std::remove(outline.begin(), outline.end(), ' '), outline.end());
        EXPECT_EQ(outline, expected);

        // Every element at x = 8, below the previous one with room between them, and the
        // first one below the title boxes.
        const auto& blocks = page.PageLayout().blocks;
        for (size_t k = 1; k < blocks.size(); ++k) {
            EXPECT_EQ(blocks[k].rect.left, 8);
            EXPECT_GE(blocks[k].rect.top, blocks[k - 1].rect.bottom) << k;
            EXPECT_LE(blocks[k].rect.right, 764) << k;
        }
        ASSERT_GT(blocks.size(), 1u);
        EXPECT_GE(blocks[1].rect.top, 70);
        EXPECT_GE(page.Size().height, blocks.back().rect.bottom);
    }
}

// The separators of a part not shown stay placeholders, so the header draws no line for it.
TEST(ReportPage, HeaderSeparatesOnlyTheChannelsShown) {
    t_kivdaten record;
    ASSERT_TRUE(LoadMeasurement(kFixtures + "/onlyy-5x2.ASC", record));
    ShowEverything(record);
    ReportPage page(record);
    page.Layout({});
    const auto& s = page.PageLayout().separators;
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], 0);
    EXPECT_GT(s[3], 70);
    EXPECT_GT(s[4], s[3]);
    EXPECT_GT(s[5], s[4]);
    const auto& header = page.HeaderCommands();
    const std::string yTop = "L 4 " + std::to_string(s[3]) + " 764 " + std::to_string(s[3]);
    EXPECT_TRUE(Contains(header, yTop));
    EXPECT_TRUE(Contains(header, "L 4 %L1 764 %L1"));
    // The legend of Y stands in its chart's rectangle, drawn as on the chart page: not in the
    // header's commands.
    const ReportBlock& chart = page.PageLayout().blocks[1];
    ASSERT_EQ(chart.kind, Kind::Chart);
    EXPECT_FALSE(Contains(header, "FP 8 BU"));
    RecordingCanvas canvas;
    page.Paint(canvas);
    const auto legend = LegendSeries(record, 1);
    ASSERT_FALSE(legend.empty());
    for (const t_2dgrafikobject* entry : legend) {
        const std::string caption = SeriesCaption(*entry);
        const auto written = std::find_if(
            canvas.Calls().begin(), canvas.Calls().end(),
            [&](const RecordingCanvas::Call& c) { return c.op == Op::Text && c.text == caption; });
        ASSERT_NE(written, canvas.Calls().end()) << caption;
        EXPECT_GT(written->points[0].x, chart.rect.left + chart.rect.Width() / 2);
        EXPECT_LT(written->points[0].x, chart.rect.right);
        EXPECT_GT(written->points[0].y, chart.rect.top);
        EXPECT_LT(written->points[0].y, chart.rect.bottom);
    }
}

// After the standard and the view change, the page shows what a record evaluated under that
// standard from the start shows: nothing stays from before.
TEST(ReportPage, ShowsTheEvaluationOfTheCurrentStandardOnly) {
    const std::string file = kFixtures + "/rotary-4x2.ASC";
    t_kivdaten record;
    ASSERT_TRUE(LoadMeasurement(file, record));
    ShowEverything(record);
    ReportPage page(record);
    struct Step {
        int standard, view;
        size_t labels;
    };
    // VDI 3441, ISO 230-2 "Backlash", VDI 2617, back to VDI 3441.
    for (const Step& step : {Step{1, 1, 8}, Step{3, 5, 10}, Step{2, 0, 8}, Step{1, 1, 8}}) {
        SCOPED_TRACE(step.standard);
        page.Layout({}, step.standard, step.view);
        EXPECT_EQ(record.Standard(), step.standard);
        EXPECT_EQ(record.ChartView(), step.view);
        const std::vector<std::string> shown = Painted(page);

        t_kivdaten fresh;
        ASSERT_TRUE(LoadMeasurement(file, fresh, step.standard));
        ShowEverything(fresh);
        ReportPage freshPage(fresh);
        freshPage.Layout({}, step.standard, step.view);
        EXPECT_EQ(shown, Painted(freshPage));

        std::vector<std::string> expected;
        for (const ResultLabel& label : ResultPanelLabels(fresh, 0))
            expected.push_back(label.caption.substr(label.caption.find("= ")));
        ASSERT_EQ(expected.size(), step.labels);
        // The panel paints its labels in rows of related figures.
        std::vector<std::string> values = PanelValues(shown);
        std::sort(values.begin(), values.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(values, expected);
        EXPECT_TRUE(
            Contains(shown, "Evaluation using " +
                                fresh.ParameterText(t_kivdaten::ParameterTextKind::StandardName)));
    }
}

// Where a figure does not exist the page says so, in grey in the panels, and never shows a 0.
TEST(ReportPage, MissingFiguresAreNeverShownAsZero) {
    // One cycle: no scatter, no repeatability.
    t_kivdaten oneCycle;
    ASSERT_TRUE(LoadMeasurement(kFixtures + "/handwritten-3x1.ASC", oneCycle, 1));
    ShowEverything(oneCycle);
    // Nothing measured yet.
    auto empty = MeasuredRecord(ChannelTemplate(3, 2), [](int, int, int) { return std::nullopt; });
    ShowEverything(*empty);
    // Without the charts, whose axes are labelled 0.0, every figure on the page is a result.
    oneCycle.SetFlag(t_kivdaten::ShowGraphics, false);
    empty->SetFlag(t_kivdaten::ShowGraphics, false);

    struct Case {
        t_kivdaten* record;
        int standard;
        std::vector<bool> missing; // per panel label
    };
    const Case cases[] = {
        {&oneCycle, 1, {true, true, true, false, false, false, false, false}},
        {&oneCycle, 3, {true, true, true, true, true, false, false, false, false, false}},
        {empty.get(), 1, std::vector<bool>(8, true)},
        {empty.get(), 3, std::vector<bool>(10, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standard);
        ReportPage page(*c.record);
        page.Layout({}, c.standard);
        RecordingCanvas canvas;
        page.Paint(canvas);
        std::vector<bool> missing;
        for (const RecordingCanvas::Call& call : canvas.Calls()) {
            if (call.op != RecordingCanvas::Op::Text || call.text.rfind("= ", 0) != 0) continue;
            const bool none = call.text == "=  --- ";
            missing.push_back(none);
            EXPECT_EQ(call.font.colour, none ? 0xC0C0C0u : 0u) << call.text;
        }
        EXPECT_EQ(missing, c.missing);
        const std::vector<std::string> texts = canvas.Texts();
        for (const char* zero : {"0.0", "0.000 ''", "=  0.000 ''"})
            EXPECT_FALSE(Contains(texts, zero)) << zero;
    }
    // The standard deviation and scatter rows of the one-cycle table say so too.
    ReportPage page(oneCycle);
    page.Layout({}, 1);
    const auto texts = Painted(page);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), " --- "), 6); // two rows of 3 positions
}

// A reversal of 36'' in degrees: five decimals in the panels, four in the tables.
TEST(ReportPage, DegreesInPanelsAndTables) {
    auto record = MeasuredRecord(ChannelTemplate(2, 2), [](int, int, int d) {
        return std::optional<double>(d == 0 ? 36.0 : 0.0);
    });
    ShowEverything(*record);
    record->SetFlag(t_kivdaten::ShowUnit, true);
    record->SetFlag(t_kivdaten::UnitDegrees, true);
    ReportPage page(*record);
    page.Layout({});
    const auto texts = Painted(page);
    EXPECT_TRUE(Contains(texts, "= 0.01000\xB0"));
    EXPECT_TRUE(Contains(texts, "0.0100 \xB0"));
    EXPECT_FALSE(Contains(texts, "= 36.000 ''"));
}

// Pages end between blocks or at a block's breaks; a block taller than a page is cut at the
// last break that fits, or where the page ends when it has none, and so is a table longer than
// half a page. A table that goes on on the next page has its header row repeated there, which
// takes room from that page.
TEST(ReportPage, PaginationCutsNoBlock) {
    const auto block = [](int top, int bottom, std::vector<int> breaks = {}, int head = 0) {
        ReportBlock b;
        b.rect = {8, top, 608, bottom};
        b.breaks = std::move(breaks);
        b.head = head;
        return b;
    };
    const std::vector<int> rows = {40, 140, 240, 340, 440, 540, 640, 740};
    struct Case {
        const char* name;
        std::vector<ReportBlock> blocks;
        int pageHeight;
        std::vector<std::array<int, 3>> pages; // top, bottom, repeated head
    };
    const Case cases[] = {
        {"all on one page", {block(0, 70), block(74, 374)}, 1000, {{0, 378, 0}}},
        {"the chart moves whole",
         {block(0, 70), block(74, 374), block(378, 678)},
         500,
         {{0, 378, 0}, {378, 682, 0}}},
        {"a long table ends at a row",
         {block(0, 70), block(74, 874, rows)},
         300,
         {{0, 214, 0}, {214, 514, 0}, {514, 814, 0}, {814, 878, 0}}},
        {"a table longer than half a page fills the page",
         {block(0, 70), block(74, 374), block(378, 778, {100, 200, 300})},
         500,
         {{0, 478, 0}, {478, 782, 0}}},
        {"a short one moves whole",
         {block(0, 70), block(74, 374), block(378, 578, {100})},
         500,
         {{0, 378, 0}, {378, 582, 0}}},
        {"its header row goes on with it",
         {block(0, 70), block(74, 874, rows, 32)},
         300,
         {{0, 214, 0}, {214, 414, 32}, {414, 614, 32}, {614, 878, 32}}},
        {"no break: cut where the page ends",
         {block(0, 700)},
         300,
         {{0, 300, 0}, {300, 600, 0}, {600, 704, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportLayout layout;
        layout.blocks = c.blocks;
        std::vector<std::array<int, 3>> pages;
        for (const ReportSlice& s : Paginate(layout, c.pageHeight))
            pages.push_back({s.top, s.bottom, s.head});
        EXPECT_EQ(pages, c.pages);
    }
}

// On a real page with long tables, at several page heights: the pages follow each other, none
// is higher than asked, and every page end lies between blocks or at one of a block's breaks.
TEST(ReportPage, PaginationOfALongReport) {
    t_kivdaten record;
    ASSERT_TRUE(LoadMeasurement(kFixtures + "/pitch-40x2.ASC", record));
    ShowEverything(record);
    record.SetFlag(t_kivdaten::TableRealValues, true);
    record.SetFlag(t_kivdaten::TableDifferences, true);
    ReportSettings settings;
    settings.tableFontPoints = 14;
    settings.recordText = std::vector<std::string>(30, "line");
    ReportPage page(record);
    page.Layout(settings);
    int continued = 0; // pages that go on with a table
    for (int height : {400, 700, 1100}) {
        SCOPED_TRACE(height);
        page.Paginate(height);
        const auto& pages = page.Pages();
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.front().top, 0);
        EXPECT_GE(pages.back().bottom, page.PageLayout().blocks.back().rect.bottom);
        for (size_t k = 0; k < pages.size(); ++k) {
            EXPECT_LE(pages[k].offset + pages[k].head + pages[k].bottom - pages[k].top,
                      SheetGeometryOf(height).footerTop);
            if (pages[k].head > 0) ++continued;
            if (k > 0) {
                EXPECT_EQ(pages[k].top, pages[k - 1].bottom);
            }
            const int cut = pages[k].bottom;
            for (const ReportBlock& b : page.PageLayout().blocks) {
                if (cut <= b.rect.top || cut >= b.rect.bottom) continue;
                EXPECT_NE(std::find(b.breaks.begin(), b.breaks.end(), cut - b.rect.top),
                          b.breaks.end())
                    << "page " << k << " ends inside a block at " << cut;
            }
        }
        // The window's stretch of the page paints what lies in it, clipped to it.
        {
            RecordingCanvas canvas;
            page.Paint(canvas, pages[0].bottom, pages[0].bottom + 200);
            for (const RecordingCanvas::Call& call : canvas.Calls()) {
                ASSERT_TRUE(call.clip.has_value());
                EXPECT_GE(call.clip->top, pages[0].bottom);
                EXPECT_LE(call.clip->bottom, pages[0].bottom + 200);
            }
        }
        // Each page paints only inside its own stretch, and a page that goes on with a table
        // starts with the table's header row: the nominal positions.
        for (int k = 0; k < page.PageCount(); ++k) {
            const ReportSlice& slice = pages[static_cast<size_t>(k)];
            RecordingCanvas canvas;
            page.PaintPage(canvas, k);
            // The report's content stays in its stretch between the running header and the
            // footer; the sheet's own frame, header and footer are drawn round it.
            const SheetGeometry sheet = SheetGeometryOf(height);
            for (const RecordingCanvas::Call& call : canvas.Calls()) {
                if (!call.clip) continue;
                EXPECT_GE(call.clip->top, slice.offset);
                EXPECT_LE(call.clip->bottom, slice.offset + slice.head + slice.bottom - slice.top);
                EXPECT_LE(call.clip->bottom, sheet.footerTop);
            }
            const auto texts = canvas.Texts();
            EXPECT_TRUE(Contains(texts, "Page " + std::to_string(k + 1) + " of " +
                                            std::to_string(page.PageCount())));
            if (slice.head == 0) continue;
            const ReportBlock& table =
                page.PageLayout().blocks[static_cast<size_t>(slice.headBlock)];
            // Positions 9° apart from 0°.
            const std::string firstPosition =
                std::to_string(9 * (table.firstPosition - 1)) + ".0 \xB0";
            bool headed = false;
            for (const RecordingCanvas::Call& call : canvas.Calls())
                headed = headed || (call.text == firstPosition && call.clip &&
                                    call.clip->bottom <= slice.offset + slice.head);
            EXPECT_TRUE(headed) << "page " << k;
        }
    }
    EXPECT_GT(continued, 0); // the lowest pages cut the tables
}

// A measurement marked for a count that disagreed with its template says so on every sheet.
TEST(ReportPage, EverySheetOfAMarkedMeasurementCarriesTheMark) {
    t_kivdaten record;
    ASSERT_TRUE(LoadMeasurement(kFixtures + "/pitch-40x2.ASC", record));
    ShowEverything(record);
    ReportSettings settings;
    settings.tableFontPoints = 14;
    ReportPage page(record);
    const std::string mark = FormatText(8026, 8021);
    const auto sheetsWithMark = [&] {
        page.Layout(settings);
        page.Paginate(500);
        int marked = 0;
        for (int k = 0; k < page.PageCount(); ++k) {
            RecordingCanvas canvas;
            page.PaintPage(canvas, k);
            marked += Contains(canvas.Texts(), mark);
        }
        return marked;
    };
    EXPECT_EQ(sheetsWithMark(), 0);
    record.countMark = {8021, "one step more"};
    const int marked = sheetsWithMark();
    EXPECT_GT(page.PageCount(), 1);
    EXPECT_EQ(marked, page.PageCount());
}

// Fonts and column count come from the global settings, the column widths of each channel's
// tables from the settings store, each clamped to 3 … 200.
TEST(ReportPage, SettingsOfTheProgram) {
    TestFolder home;
    SetProgramLocation(home.Path(), "kiv");
    WriteBytes(home.File("kiv.INI"), "[Auswertung\\Report]\r\nTabelle-TabWidth-X=150,30\r\n"
                                     "Tabelle-TabWidth-Y=1,999\r\n");
    t_elcglobalobject globals(home.Path());
    globals.reportParameters[0] = 12;
    globals.reportParameters[3] = 30; // out of range: 20
    globals.reportParameters[8] = 12;
    const ReportSettings settings = ReportSettingsOf(globals);
    EXPECT_EQ(settings.textFontPoints, 12);
    EXPECT_EQ(settings.tableFontPoints, 20);
    EXPECT_EQ(settings.maxColumns, 12);
    EXPECT_EQ(settings.columnWidths[0], (std::array<int, 2>{150, 30}));
    EXPECT_EQ(settings.columnWidths[1], (std::array<int, 2>{3, 200}));
    SetProgramLocation("", "kiv");

    // The widths shape the tables: the first column, then one a position.
    t_kivdaten record;
    ASSERT_TRUE(LoadMeasurement(kFixtures + "/rotary-4x2.ASC", record));
    ShowEverything(record);
    ReportPage page(record);
    ReportSettings readable = settings;
    readable.tableFontPoints = 8;
    readable.columnWidths[0] = {150, 40};
    page.Layout(readable);
    const auto& blocks = page.PageLayout().blocks;
    const auto table = std::find_if(blocks.begin(), blocks.end(),
                                    [](const ReportBlock& b) { return b.kind == Kind::Table; });
    ASSERT_NE(table, blocks.end());
    EXPECT_EQ(table->rect.Width(), 150 + 4 * 40 + 1);

    // Widths too wide for the page are narrowed so that the columns of 16 positions still fit.
    ReportSettings wide = readable;
    wide.maxColumns = 16;
    wide.columnWidths[0] = {100, 200};
    page.Layout(wide);
    const ReportBlock& narrowed = page.PageLayout().blocks[2];
    ASSERT_EQ(narrowed.kind, Kind::Table);
    EXPECT_EQ(narrowed.rect.Width(), 100 + 4 * ((748 - 100) / 16) + 1);
    // A width too narrow for the texts is widened to them: with a large font fewer positions
    // share a table.
    ReportSettings large = readable;
    large.tableFontPoints = 16;
    large.columnWidths[0] = {100, 20};
    page.Layout(large);
    const ReportLayout& layout = page.PageLayout();
    EXPECT_GT(layout.columnWidth[0], 20);
    EXPECT_LE(layout.firstColumnWidth[0] + layout.positionsPerTable[0] * layout.columnWidth[0],
              748);
}

// The report units sit on the sheet at 96 to the inch, smaller where the page would not fit
// between the margins.
TEST(ReportPage, SheetOfThePrintLayout) {
    struct Case {
        double left, top, right, bottom;
        double unitsPerMm;
        int pageHeight;
    };
    const Case cases[] = {
        {10, 5, 0, 5, 768.0 / 200, 1102},    // the program's margins: 200 mm for 768 units
        {25, 20, 20, 20, 768.0 / 165, 1196}, // the layout's first margins
        {0, 0, 0, 0, 96.0 / 25.4, 1122},     // the whole sheet: room to spare
    };
    for (const Case& c : cases) {
        t_printparam layout(t_printparam::Millimetres);
        layout.left = c.left, layout.top = c.top, layout.right = c.right, layout.bottom = c.bottom;
        const ReportSheet sheet = ReportSheetOf(layout);
        EXPECT_DOUBLE_EQ(sheet.unitsPerMm, c.unitsPerMm);
        EXPECT_EQ(sheet.pageHeight, c.pageHeight);
        EXPECT_EQ(sheet.leftMm, c.left);
        EXPECT_EQ(sheet.topMm, c.top);
    }
}

} // namespace
