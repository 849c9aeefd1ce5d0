#include "report/reportpage.h"

#include "base/messagetext.h"
#include "charts/grafik.h"
#include "data/kivdaten.h"
#include "records/printparam.h"
#include "report/captionmarkup.h"
#include "report/drawcommands.h"
#include "report/recordchart.h"
#include "report/reportheader.h"
#include "report/resultpanel.h"
#include "report/valuetable.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

using Kind = ReportBlock::Kind;

// The page in report units: every element at x = 8; tables 748 wide. The charts leave room for
// the legend between their right edge and the frame, which the longest captions of the series
// ("Mean value positive ±2s") need.
constexpr int kPageWidth = 768;
constexpr int kFrameBottom = 1084; // the header's frame ends at 1080
constexpr int kHeaderBottom = 70;  // below the title boxes
constexpr int kLeft = 8;
constexpr int kTableWidth = 748;
// The charts take the width of the page, their legend in a column inside it on the right.
constexpr int kChartWidth = kTableWidth;
constexpr int kChartHeight = 340;
constexpr int kGap = 4; // between two elements
// A printed sheet: its frame 4 units inside the printable area, the running header of the
// pages after the first and the footer of every page each a band of this height.
constexpr int kSheetFrame = 4;
constexpr int kRunningBand = 22;
constexpr int kRunningPoints = 8;
constexpr int kTitleText = 8141, kEvaluationText = 8142; // as the title boxes say it
constexpr int kPageText = 8140;
constexpr int kCountMarkText = 8026;                 // "Marked (message %d): …"
constexpr std::uint32_t kCountMarkColour = 0x0000C0; // red, as the window's bar
constexpr int kFirstColumnWidth = 100;
constexpr int kCellPadding = 3;

// Result panels: captions in Arial, one row of labels per group of figures.
constexpr int kPanelPoints = 10;
constexpr int kPanelColumnWidth = 248;
constexpr int kPanelRowHeight = 22;
constexpr std::uint32_t kGrey = 0xC0C0C0;

constexpr std::uint32_t kGridLine = 0x808080;
constexpr std::uint32_t kHeaderCell = 0xF0F0F0;
constexpr std::array<std::uint32_t, 2> kRowColours{0xFFFFFF, 0xF7F7F7};

// Pixels of a font of `points` on the 96 dots-per-inch page.
int fontPixels(int points) {
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}
// A grid row: one and a half font heights.
int rowHeight(int points) {
    return static_cast<int>(std::lround(1.5 * fontPixels(points)));
}
// A line of the record text.
int textLineHeight(int points) {
    return static_cast<int>(std::lround(1.25 * fontPixels(points)));
}
int clampPoints(int points) {
    return std::clamp(points, 6, 20);
}

// The labels of a panel (indices into its list) in rows of related figures: scatter or
// repeatability, reversal, the deviations; in ISO 230-2 the figures of the positive direction
// share a row with the bidirectional repeatability.
const std::vector<std::vector<int>>& panelRows(bool iso) {
    static const std::vector<std::vector<int>> vdi = {{0, 1, 2}, {3, 4, 5}, {6, 7}};
    static const std::vector<std::vector<int>> isoRows = {{0, 1, 4}, {2, 3}, {5, 6}, {7, 8, 9}};
    return iso ? isoRows : vdi;
}

// The widths of a table's columns: the captions, then one column a position.
struct Columns {
    int first = kFirstColumnWidth;
    int other = 40;
    int Left(int column) const { return column == 0 ? 0 : first + (column - 1) * other; }
    int Width(int column) const { return column == 0 ? first : other; }
};

// The column headings (nominal positions) are written a point smaller than the values: they
// are the longest texts of a column.
int headingPoints(int points) {
    return std::max(6, points - 1);
}

// The first column's width from the settings (or the default).
int firstColumnWidth(const ReportSettings& settings, int channel) {
    const int given = settings.columnWidths[static_cast<size_t>(channel)][0];
    return given > 0 ? std::clamp(given, 3, 200) : kFirstColumnWidth;
}

// Columns for `perTable` positions a table, each at least `needed` wide.
Columns columnsFor(const ReportSettings& settings, int channel, int perTable, int needed) {
    const auto& given = settings.columnWidths[static_cast<size_t>(channel)];
    Columns c;
    c.first = firstColumnWidth(settings, channel);
    // Paper does not scroll either way: widths chosen for the window that would carry a table
    // past the page's width are narrowed until its columns fit, but never below what their
    // texts need.
    const int fitting = std::clamp((kTableWidth - c.first) / std::max(1, perTable), 3, 200);
    c.other = given[1] > 0 ? std::min(std::clamp(given[1], 3, 200), fitting) : fitting;
    c.other = std::min(std::max(c.other, needed), kTableWidth - c.first);
    return c;
}

Columns columnsOf(const ReportLayout& layout, int channel) {
    const size_t c = static_cast<size_t>(channel == 1 ? 1 : 0);
    return {layout.firstColumnWidth[c], layout.columnWidth[c]};
}

// The width of a text in the tables' font, from the advances of Arial (Liberation Sans has the
// same): the layout needs it before any canvas exists, and the tables hold little but digits.
int textWidth(std::string_view text, int points) {
    double em = 0;
    for (unsigned char c : text) {
        if (c >= '0' && c <= '9')
            em += 0.556;
        else if (c == '.' || c == ',' || c == ' ')
            em += 0.278;
        else if (c == '-')
            em += 0.333;
        else if (c == '\'')
            em += 0.191;
        else if (c == 0xB0) // degree sign
            em += 0.4;
        else
            em += 0.667;
    }
    return static_cast<int>(std::ceil(em * fontPixels(points)));
}

// The width every value column of a channel's tables needs: its widest text between the
// paddings.
int neededColumnWidth(const t_kivdaten& record, int channel, int points) {
    const t_kivscandaten* data = record.Channel(channel);
    const int positions = data ? data->Count(t_kivscandaten::CountKind::Positions) : 0;
    // The first and the last positions: the widest headings are among the last, and the values
    // of a channel are all of one kind.
    constexpr int kSample = 100;
    int widest = 0;
    for (int first : {1, std::max(1, positions - kSample + 1)}) {
        const ValueTable table = FillValueTable(record, channel, false, kSample, first);
        for (size_t r = 0; r < table.cells.size(); ++r) {
            const bool header = table.rowKinds[r] == ValueTable::RowKind::Header;
            const auto& row = table.cells[r];
            for (size_t c = 1; c < row.size(); ++c)
                widest =
                    std::max(widest, textWidth(row[c], header ? headingPoints(points) : points));
        }
    }
    // Four units either side keep the text well off the cell's lines.
    return widest + 8;
}

// Paints through another canvas shifted by (dx, dy), never outside `limit` (in the other
// canvas's coordinates): a page shows its stretch of the report, and an element painted at its
// own origin lands at its place.
class ShiftedCanvas : public platform::Canvas {
public:
    ShiftedCanvas(platform::Canvas& inner, int dx, int dy, platform::CanvasRect limit)
        : inner_(inner), dx_(dx), dy_(dy), limit_(limit) {
        inner_.SetClip(limit_);
    }
    ~ShiftedCanvas() override { inner_.ClearClip(); }

    void SetPen(const platform::CanvasPen& pen) override { inner_.SetPen(pen); }
    void SetBrush(const platform::CanvasBrush& brush) override { inner_.SetBrush(brush); }
    void SetFont(const platform::CanvasFont& font) override { inner_.SetFont(font); }
    const platform::CanvasPen& Pen() const override { return inner_.Pen(); }
    const platform::CanvasBrush& Brush() const override { return inner_.Brush(); }
    const platform::CanvasFont& Font() const override { return inner_.Font(); }

    void Line(int x1, int y1, int x2, int y2) override {
        inner_.Line(x1 + dx_, y1 + dy_, x2 + dx_, y2 + dy_);
    }
    void Polyline(std::span<const platform::CanvasPoint> points) override {
        inner_.Polyline(shifted(points));
    }
    void Polygon(std::span<const platform::CanvasPoint> points) override {
        inner_.Polygon(shifted(points));
    }
    void Rectangle(const platform::CanvasRect& rect) override { inner_.Rectangle(shifted(rect)); }
    void Ellipse(const platform::CanvasRect& rect) override { inner_.Ellipse(shifted(rect)); }
    void FillRect(const platform::CanvasRect& rect, std::uint32_t colour) override {
        inner_.FillRect(shifted(rect), colour);
    }
    void Pixel(int x, int y, std::uint32_t colour) override {
        inner_.Pixel(x + dx_, y + dy_, colour);
    }
    void Text(int x, int y, std::string_view text, platform::TextAlign align,
              platform::TextBaseline baseline) override {
        inner_.Text(x + dx_, y + dy_, text, align, baseline);
    }
    platform::CanvasSize TextExtent(std::string_view text) const override {
        return inner_.TextExtent(text);
    }
    void Bitmap(const platform::CanvasRect& target, int width, int height,
                std::span<const std::uint32_t> pixels) override {
        inner_.Bitmap(shifted(target), width, height, pixels);
    }
    // A clip of the element never reaches beyond the stretch of the page.
    void SetClip(const platform::CanvasRect& rect) override {
        const platform::CanvasRect r = shifted(rect);
        inner_.SetClip({std::max(r.left, limit_.left), std::max(r.top, limit_.top),
                        std::min(r.right, limit_.right), std::min(r.bottom, limit_.bottom)});
    }
    void ClearClip() override { inner_.SetClip(limit_); }

private:
    platform::CanvasRect shifted(const platform::CanvasRect& r) const {
        return {r.left + dx_, r.top + dy_, r.right + dx_, r.bottom + dy_};
    }
    std::vector<platform::CanvasPoint> shifted(std::span<const platform::CanvasPoint> points) {
        std::vector<platform::CanvasPoint> out(points.begin(), points.end());
        for (platform::CanvasPoint& p : out)
            p = {p.x + dx_, p.y + dy_};
        return out;
    }

    platform::Canvas& inner_;
    int dx_, dy_;
    platform::CanvasRect limit_;
};

CaptionFonts captionFonts(int points, std::uint32_t colour) {
    CaptionFonts fonts;
    fonts.text.points = points;
    fonts.symbol.points = points;
    fonts.text.colour = colour;
    fonts.symbol.colour = colour;
    return fonts;
}

// The grid is painted in layers — backgrounds, lines, values, headers, captions — so that each
// tool is set once for the whole table rather than once a cell: a page of long tables holds
// thousands of cells.
void paintTable(platform::Canvas& canvas, const ValueTable& table, const Columns& columns,
                int points, const platform::CanvasRect& rect) {
    const platform::CanvasToolsSaver saved(canvas);
    const int rh = rowHeight(points);
    const int rows = table.Rows();
    const int shownColumns = [&] {
        int c = 0;
        while (c < table.columns && rect.left + columns.Left(c) < rect.right)
            ++c;
        return c;
    }();
    const int right = std::min(rect.right - 1, rect.left + columns.Left(shownColumns));
    std::vector<int> tops(static_cast<size_t>(rows) + 1, rect.top);
    for (int r = 0; r < rows; ++r) {
        const bool header = table.rowKinds[static_cast<size_t>(r)] == ValueTable::RowKind::Header;
        tops[static_cast<size_t>(r) + 1] =
            tops[static_cast<size_t>(r)] + (header ? 2 * rh - 2 : rh);
    }
    const auto top = [&](int r) { return tops[static_cast<size_t>(r)]; };
    const int firstValueColumn = rect.left + columns.Left(1);

    // Backgrounds: header row and caption column in the fixed colour, the rows alternately.
    for (int r = 0; r < rows; ++r) {
        const bool header = table.rowKinds[static_cast<size_t>(r)] == ValueTable::RowKind::Header;
        canvas.FillRect({rect.left, top(r), firstValueColumn, top(r + 1)}, kHeaderCell);
        canvas.FillRect({firstValueColumn, top(r), right, top(r + 1)},
                        header ? kHeaderCell : kRowColours[static_cast<size_t>(r % 2)]);
    }
    // Lines between the rows and between the columns.
    canvas.SetPen({platform::PenStyle::Solid, 1, kGridLine});
    for (int r = 0; r <= rows; ++r)
        canvas.Line(rect.left, top(r), right + 1, top(r));
    for (int c = 0; c <= shownColumns; ++c) {
        const int x = std::min(right, rect.left + columns.Left(c));
        canvas.Line(x, top(0), x, top(rows) + 1);
    }

    platform::CanvasFont font;
    font.points = points;
    canvas.SetFont(font);
    for (int r = 0; r < rows; ++r) {
        const auto& row = table.cells[static_cast<size_t>(r)];
        const bool header = table.rowKinds[static_cast<size_t>(r)] == ValueTable::RowKind::Header;
        const int mid = (top(r) + top(r + 1)) / 2;
        font.points = header ? headingPoints(points) : points;
        canvas.SetFont(font);
        for (int c = 1; c < shownColumns && c < static_cast<int>(row.size()); ++c) {
            const int left = rect.left + columns.Left(c);
            const std::string& text = row[static_cast<size_t>(c)];
            if (header)
                canvas.Text(left + columns.Width(c) / 2, mid, text, platform::TextAlign::Centre,
                            platform::TextBaseline::Middle);
            else
                canvas.Text(left + columns.Width(c) - kCellPadding, mid, text,
                            platform::TextAlign::Right, platform::TextBaseline::Middle);
        }
        if (header && !row.empty()) {
            font.points = points;
            canvas.SetFont(font);
            // The caption of the first column stands on two lines.
            const std::string& text = row[0];
            const size_t split = text.find('\n');
            const int x = rect.left + columns.Width(0) / 2;
            const int height = top(r + 1) - top(r);
            if (split == std::string::npos) {
                canvas.Text(x, mid, text, platform::TextAlign::Centre,
                            platform::TextBaseline::Middle);
            } else {
                canvas.Text(x, top(r) + height / 4, text.substr(0, split),
                            platform::TextAlign::Centre, platform::TextBaseline::Middle);
                canvas.Text(x, top(r) + 3 * height / 4, text.substr(split + 1),
                            platform::TextAlign::Centre, platform::TextBaseline::Middle);
            }
        }
    }
    // Row captions in their markup, centred in the first column.
    const CaptionFonts captions = captionFonts(points + 1, 0x000000);
    for (int r = 0; r < rows; ++r) {
        const auto& row = table.cells[static_cast<size_t>(r)];
        if (table.rowKinds[static_cast<size_t>(r)] == ValueTable::RowKind::Header || row.empty())
            continue;
        const platform::CanvasSize box = DrawCaption(canvas, captions, row[0], 0, 0, 3, false);
        const int x = rect.left + std::max(kCellPadding, (columns.Width(0) - box.width) / 2);
        DrawCaption(canvas, captions, row[0], x, top(r) + (rh - box.height / 2) / 2, 3);
    }
}

void paintResults(platform::Canvas& canvas, const std::vector<ResultLabel>& labels, bool iso,
                  const platform::CanvasRect& rect) {
    const CaptionFonts black = captionFonts(kPanelPoints, 0x000000);
    const CaptionFonts grey = captionFonts(kPanelPoints, kGrey);
    int y = rect.top + 2;
    for (const std::vector<int>& row : panelRows(iso)) {
        int x = rect.left + 4;
        for (int index : row) {
            if (index >= static_cast<int>(labels.size())) continue;
            const ResultLabel& label = labels[static_cast<size_t>(index)];
            DrawCaption(canvas, label.grey ? grey : black, label.caption, x, y + 3, 3);
            x += kPanelColumnWidth;
        }
        y += kPanelRowHeight;
    }
}

} // namespace

int ValidColumnCount(int columns) {
    return columns >= 4 && columns <= 100 ? columns : 16;
}

ReportSettings ReportSettingsOf(const t_elcglobalobject& settings) {
    ReportSettings s;
    // The widths of the table columns are kept per channel beside the chart settings.
    const t_reginifile store(StoreKind::Default, "Auswertung\\Report");
    for (int channel : {0, 1}) {
        std::array<std::int32_t, 2> widths{};
        const std::string key = channel == 0 ? "Tabelle-TabWidth-X" : "Tabelle-TabWidth-Y";
        if (store.ReadIntegerList(key, 2, widths) == 2)
            for (size_t k = 0; k < 2; ++k)
                s.columnWidths[static_cast<size_t>(channel)][k] = std::clamp(widths[k], 3, 200);
    }
    s.textFontPoints = clampPoints(settings.reportParameters[0]);
    s.tableFontPoints = clampPoints(settings.reportParameters[3]);
    // The column count lives in the ninth report parameter, which the settings write but do not
    // read back: each session starts with the default.
    s.maxColumns = ValidColumnCount(settings.reportParameters[8]);
    return s;
}

namespace {

// Splits the layout into slices: the first holds `first` units, every further one `next`, and
// stands `nextOffset` units below the top of its sheet.
std::vector<ReportSlice> paginate(const ReportLayout& layout, int first, int next, int nextOffset) {
    std::vector<ReportSlice> pages;
    int contentBottom = 0;
    for (const ReportBlock& b : layout.blocks)
        contentBottom = std::max(contentBottom, b.rect.bottom);
    contentBottom += kGap;
    if (first <= 0 || next <= 0) return {{0, contentBottom}};
    const auto capacity = [&] { return pages.empty() ? first : next; };
    const auto offset = [&] { return pages.empty() ? 0 : nextOffset; };
    int pageTop = 0;
    int head = 0, headBlock = -1; // of the page being filled
    for (size_t i = 0; i < layout.blocks.size(); ++i) {
        const ReportBlock& b = layout.blocks[i];
        while (b.rect.bottom > pageTop + capacity() - head) {
            const int pageHeight = capacity();
            const int limit = pageTop + pageHeight - head;
            // A block goes whole to the next page when it fits there; a long table (more than
            // half a page) fills the page instead, as far as its rows fit.
            int cut = 0;
            const bool fitsNextPage = b.rect.Height() <= next;
            if (!fitsNextPage || b.breaks.empty() || 2 * b.rect.Height() > next) {
                for (int br : b.breaks)
                    if (b.rect.top + br > pageTop && b.rect.top + br <= limit)
                        cut = b.rect.top + br;
            }
            if (cut == 0) cut = b.rect.top > pageTop ? b.rect.top : limit;
            pages.push_back({pageTop, cut, head, headBlock, offset()});
            pageTop = cut;
            // A table cut between its rows goes on below its header row, where there is room.
            const bool goesOn = cut > b.rect.top && b.head > 0 && 2 * b.head < next;
            head = goesOn ? b.head : 0;
            headBlock = goesOn ? static_cast<int>(i) : -1;
        }
    }
    // The last page takes the frame's bottom line too, when it has room for it.
    int end = contentBottom;
    if (layout.height > end && layout.height <= pageTop + capacity() - head) end = layout.height;
    if (end > pageTop)
        pages.push_back(
            {pageTop, std::min(end, pageTop + capacity() - head), head, headBlock, offset()});
    return pages;
}

} // namespace

std::vector<ReportSlice> Paginate(const ReportLayout& layout, int pageHeight) {
    return paginate(layout, pageHeight, pageHeight, 0);
}

SheetGeometry SheetGeometryOf(int sheetHeight) {
    SheetGeometry g;
    g.height = sheetHeight;
    g.footerTop = sheetHeight - kSheetFrame - kRunningBand;
    g.runningBottom = kSheetFrame + kRunningBand;
    g.firstCapacity = g.footerTop - kGap;
    g.nextOffset = g.runningBottom + kGap;
    g.nextCapacity = g.footerTop - kGap - g.nextOffset;
    return g;
}

ReportSheet ReportSheetOf(const t_printparam& layout, int reportWidth) {
    ReportSheet sheet;
    sheet.leftMm = layout.left;
    sheet.topMm = layout.top;
    const double width = layout.PrintableSize(t_printparam::PrintableWidth);
    if (width > 0) sheet.unitsPerMm = std::max(sheet.unitsPerMm, reportWidth / width);
    sheet.pageHeight = static_cast<int>(
        std::floor(layout.PrintableSize(t_printparam::PrintableHeight) * sheet.unitsPerMm));
    return sheet;
}

ReportPage::ReportPage(t_kivdaten& record) : record_(record) {}
ReportPage::~ReportPage() = default;

void ReportPage::Layout(const ReportSettings& settings, int standard, int view) {
    settings_ = settings;
    settings_.maxColumns = ValidColumnCount(settings.maxColumns);
    settings_.textFontPoints = clampPoints(settings.textFontPoints);
    settings_.tableFontPoints = clampPoints(settings.tableFontPoints);
    if (standard >= 1 && standard <= 3 && standard != record_.Standard())
        record_.SetParameter(t_kivdaten::ParameterKind::Standard, standard);
    if (view >= 0 && view <= 5 && view != record_.ChartView())
        record_.SetParameter(t_kivdaten::ParameterKind::ChartView, view);

    layout_ = {};
    layout_.width = kPageWidth;
    layout_.blocks.push_back({Kind::Title, -1, 0, 0, 0, 0, {0, 0, kPageWidth, kHeaderBottom}, {}});
    int y = kHeaderBottom;

    if (record_.Flag(t_kivdaten::ShowText)) {
        // The record text ends without the blank lines a template leaves at its end; its memo
        // is one line higher than its text.
        size_t used = settings_.recordText.size();
        while (used > 0 &&
               settings_.recordText[used - 1].find_first_not_of(" \t\r") == std::string::npos)
            --used;
        const int lh = textLineHeight(settings_.textFontPoints);
        int top = y + kGap;
        for (size_t k = 0; k < used; ++k) {
            ReportBlock line;
            line.kind = Kind::TextLine;
            line.line = static_cast<int>(k);
            line.rect = {kLeft, top, kLeft + kTableWidth, top + lh};
            layout_.blocks.push_back(line);
            top += lh;
        }
        y = top + lh + 2 - kGap;
    }

    const bool legend = record_.Flag(t_kivdaten::ShowLegend);
    // The legends stand in their charts' own column, drawn as on the chart pages.
    const std::array<ReportLegend, 2> legends{};
    for (int channel : {0, 1}) {
        recordCharts_[static_cast<size_t>(channel)].reset();
        charts_[static_cast<size_t>(channel)].reset();
        const int shownKind =
            channel == 0 ? t_kivdaten::ShownKind::ChannelX : t_kivdaten::ShownKind::ChannelY;
        if (!record_.IsShown(shownKind)) continue;
        const t_kivscandaten* data = record_.Channel(channel);
        const int positions = data->Count(t_kivscandaten::CountKind::Positions);
        // The lines between the parts run in the middle of the gaps; right below the title
        // boxes the boxes' own line is the top of the part. The bottom of X and the top of Y
        // are one line.
        layout_.separators[static_cast<size_t>(3 * channel)] =
            y == kHeaderBottom ? kHeaderBottom : y + kGap / 2;
        if (record_.Flag(t_kivdaten::ShowGraphics)) {
            const platform::CanvasRect rect{kLeft, y + kGap, kLeft + kChartWidth,
                                            y + kGap + kChartHeight};
            layout_.blocks.push_back({Kind::Chart, channel, 0, 0, 0, 0, rect, {}});
            auto chart = std::make_unique<t_2dgrafik>();
            auto recordChart = std::make_unique<RecordChart>(*chart, record_, channel);
            recordChart->Layout(kChartWidth, kChartHeight, legend);
            recordChart->SelectSeries();
            recordChart->Scale();
            charts_[static_cast<size_t>(channel)] = std::move(chart);
            recordCharts_[static_cast<size_t>(channel)] = std::move(recordChart);
            y = rect.bottom;
        }
        if (record_.Flag(t_kivdaten::ShowTable)) {
            // As many positions a table as the column count allows and the page's width holds
            // at the width their texts need.
            const int needed = neededColumnWidth(record_, channel, settings_.tableFontPoints);
            const int fit = (kTableWidth - firstColumnWidth(settings_, channel)) / needed;
            const int n = std::clamp(fit, 1, settings_.maxColumns);
            const Columns columns = columnsFor(settings_, channel, n, needed);
            layout_.positionsPerTable[static_cast<size_t>(channel)] = n;
            layout_.firstColumnWidth[static_cast<size_t>(channel)] = columns.first;
            layout_.columnWidth[static_cast<size_t>(channel)] = columns.other;
            const int rh = rowHeight(settings_.tableFontPoints);
            // The window's third grid scrolls through all the remaining positions; paper cannot
            // scroll, so the page goes on in tables of the column count until every position
            // is shown.
            for (int t = 0; t * n < positions; ++t) {
                const int first = t * n + 1;
                const int count = std::min(n, positions - t * n);
                const ValueTable table = FillValueTable(record_, channel, false, count, first);
                // The header row is twice as high, less 2; a page may end below any row but
                // the header, with the row's bottom line still on it.
                ReportBlock block{Kind::Table, channel, t, first, count, 0, {}, {}};
                int height = 2 * rh - 2;
                block.head = height + 1;
                for (int r = 1; r < table.Rows(); ++r) {
                    if (r > 1) block.breaks.push_back(height + 1);
                    height += rh;
                }
                const int width = std::min(kTableWidth, columns.Left(table.columns) + 1);
                block.rect = {kLeft, y + kGap, kLeft + width, y + kGap + height + 1};
                layout_.blocks.push_back(block);
                y = block.rect.bottom;
            }
        }
        layout_.separators[static_cast<size_t>(3 * channel + 1)] = y + kGap / 2;
        const std::vector<ResultLabel> labels = ResultPanelLabels(record_, channel);
        if (!labels.empty()) {
            const bool iso = record_.IsShown(t_kivdaten::ShownKind::IsoStandard);
            const int rows = static_cast<int>(panelRows(iso).size());
            const platform::CanvasRect rect{kLeft, y + kGap, kLeft + 3 * kPanelColumnWidth,
                                            y + kGap + rows * kPanelRowHeight + 4};
            layout_.blocks.push_back({Kind::Results, channel, 0, 0, 0, 0, rect, {}});
            y = rect.bottom;
        }
        layout_.separators[static_cast<size_t>(3 * channel + 2)] = y + kGap / 2;
    }
    layout_.height = std::max(kFrameBottom, y + 2 * kGap);

    fields_ = ReportHeaderFieldsOf(record_, settings_.version);
    fields_.separators = layout_.separators;
    header_ = BuildReportHeader(ReportHeaderTemplate(), fields_, legends[0], legends[1]);
    // The frame goes round the whole page when the page is longer than the frame.
    const std::string frame = "R 4 4 764 1080";
    for (std::string& line : header_)
        if (line == frame && layout_.height > kFrameBottom)
            line = "R 4 4 764 " + std::to_string(layout_.height - 4);
    sheetHeader_.clear();
    for (const std::string& line : header_)
        if (line.rfind("R 4 4 764 ", 0) != 0) sheetHeader_.push_back(line);
    pages_.clear();
    sheet_ = {};
}

void ReportPage::Paint(platform::Canvas& canvas) const {
    Paint(canvas, 0, layout_.height);
}

void ReportPage::Paint(platform::Canvas& canvas, int top, int bottom) const {
    top = std::max(0, top);
    bottom = std::min(bottom, layout_.height);
    if (bottom <= top) return;
    ShiftedCanvas stretch(canvas, 0, 0, {0, top, layout_.width, bottom});
    paintBlocks(stretch, top, bottom, header_);
}

void ReportPage::Paginate(int sheetHeight) {
    sheet_ = SheetGeometryOf(sheetHeight);
    pages_ = paginate(layout_, sheet_.firstCapacity, sheet_.nextCapacity, sheet_.nextOffset);
}

void ReportPage::PaintPage(platform::Canvas& canvas, int page) const {
    if (page < 0 || page >= PageCount()) return;
    const ReportSlice& slice = pages_[static_cast<size_t>(page)];
    const int contentTop = slice.offset + slice.head;
    {
        ShiftedCanvas shifted(
            canvas, 0, contentTop - slice.top,
            {0, contentTop, layout_.width, contentTop + slice.bottom - slice.top});
        paintBlocks(shifted, slice.top, slice.bottom, sheet_.height > 0 ? sheetHeader_ : header_);
    }
    if (slice.head > 0 && slice.headBlock >= 0 &&
        slice.headBlock < static_cast<int>(layout_.blocks.size())) {
        // The header row of the table the page goes on with.
        const ReportBlock& b = layout_.blocks[static_cast<size_t>(slice.headBlock)];
        ShiftedCanvas head(canvas, 0, slice.offset - b.rect.top,
                           {0, slice.offset, layout_.width, slice.offset + slice.head});
        const platform::CanvasToolsSaver saved(head);
        paintTable(head, FillValueTable(record_, b.channel, false, b.positions, b.firstPosition),
                   columnsOf(layout_, b.channel), settings_.tableFontPoints, b.rect);
    }
    if (sheet_.height > 0) paintSheet(canvas, page);
}

void ReportPage::paintSheet(platform::Canvas& canvas, int page) const {
    const platform::CanvasToolsSaver saved(canvas);
    const int left = kSheetFrame, right = kPageWidth - kSheetFrame;
    canvas.SetPen({platform::PenStyle::Solid, 1, 0x000000});
    canvas.SetBrush({false, 0});
    canvas.Rectangle({left, kSheetFrame, right + 1, sheet_.height - kSheetFrame + 1});
    platform::CanvasFont font;
    font.points = kRunningPoints;
    canvas.SetFont(font);
    const auto band = [&](int top, const std::string& l, const std::string& c,
                          const std::string& r) {
        const int mid = top + kRunningBand / 2;
        canvas.Text(left + 8, mid, l, platform::TextAlign::Left, platform::TextBaseline::Middle);
        if (!c.empty())
            canvas.Text(kPageWidth / 2, mid, c, platform::TextAlign::Centre,
                        platform::TextBaseline::Middle);
        canvas.Text(right - 8, mid, r, platform::TextAlign::Right, platform::TextBaseline::Middle);
    };
    const std::string name = fields_.name.empty() ? "-" : fields_.name;
    if (page > 0) {
        canvas.Line(left, sheet_.runningBottom, right, sheet_.runningBottom);
        band(kSheetFrame, LoadText(kTitleText) + ":  " + name,
             FormatText(kEvaluationText, fields_.standard), fields_.dateTime);
    }
    canvas.Line(left, sheet_.footerTop, right, sheet_.footerTop);
    const std::string file = settings_.fileName.empty() ? name : settings_.fileName;
    // A measurement whose table count disagreed with its template says so on every sheet:
    // a printed page alone must not pass for a confirmed result.
    const bool marked = record_.countMark.number != 0;
    band(sheet_.footerTop, file, page == 0 || marked ? std::string() : fields_.standard,
         FormatString(LoadText(kPageText, 1), {page + 1, PageCount()}));
    if (marked) {
        font.colour = kCountMarkColour;
        font.style = platform::CanvasFont::Bold;
        canvas.SetFont(font);
        canvas.Text(kPageWidth / 2, sheet_.footerTop + kRunningBand / 2,
                    FormatText(kCountMarkText, record_.countMark.number),
                    platform::TextAlign::Centre, platform::TextBaseline::Middle);
    }
}

void ReportPage::paintBlocks(platform::Canvas& canvas, int top, int bottom,
                             const std::vector<std::string>& header) const {
    const platform::CanvasToolsSaver saved(canvas);
    DrawCommandState state;
    RunDrawCommands(canvas, header, state);
    for (const ReportBlock& b : layout_.blocks) {
        if (b.rect.bottom <= top || b.rect.top >= bottom) continue;
        const size_t channel = static_cast<size_t>(std::max(0, b.channel));
        switch (b.kind) {
        case Kind::Title:
            break;
        case Kind::TextLine: {
            platform::CanvasFont font;
            font.name = "Courier New";
            font.points = settings_.textFontPoints;
            canvas.SetFont(font);
            canvas.Text(b.rect.left + 2, b.rect.top,
                        settings_.recordText[static_cast<size_t>(b.line)],
                        platform::TextAlign::Left, platform::TextBaseline::Top);
            break;
        }
        case Kind::Chart:
            if (recordCharts_[channel]) {
                // The chart paints at its own origin and never beyond its rectangle.
                ShiftedCanvas at(canvas, b.rect.left, b.rect.top, b.rect);
                recordCharts_[channel]->Paint(at, b.rect.Width(), b.rect.Height());
            }
            break;
        case Kind::Table:
            paintTable(canvas,
                       FillValueTable(record_, b.channel, false, b.positions, b.firstPosition),
                       columnsOf(layout_, b.channel), settings_.tableFontPoints, b.rect);
            break;
        case Kind::Results:
            paintResults(canvas, ResultPanelLabels(record_, b.channel),
                         record_.IsShown(t_kivdaten::ShownKind::IsoStandard), b.rect);
            break;
        }
    }
}
