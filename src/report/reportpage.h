#pragma once
#include "platform/canvas.h"
#include "report/reportheader.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class t_2dgrafik;
class t_elcglobalobject;
class t_kivdaten;
class t_printparam;
class RecordChart;

// The report page of a measurement: header with legends, record text, and per channel the
// deviation chart, the measured-value tables and the result panel of the record's standard.
// One routine lays it out and paints it, so that the window, the printer, the clipboard picture,
// the PDF export and `kiv report` show the same page.
//
// Coordinates are report units: pixels of a 96 dots-per-inch screen, the page 768 units wide
// (the header's frame runs from 4 to 764). The caller maps units to its device: the window
// paints them as they are, a printer or PDF page scales them into the printable area.

// What the report shows besides the record's own flags (option bits 10 to 19).
struct ReportSettings {
    int textFontPoints = 8;  // the record text, 6 … 20
    int tableFontPoints = 8; // the measured-value tables, 6 … 20
    int maxColumns = 16;     // positions per table, 4 … 100; anything else counts as 16
    // Widths of the first and of the other table columns per channel (X, Y), 3 … 200 each; 0
    // fits the columns into the table width.
    std::array<std::array<int, 2>, 2> columnWidths{};
    std::string version;                 // the program's version text for the header
    std::string fileName;                // the measured-value file, for the pages' footers
    std::vector<std::string> recordText; // the filled-in record text, one entry a line
};

// The report settings the program's settings give: font sizes and column count from the global
// settings, the table column widths from the settings store ("Auswertung\Report").
ReportSettings ReportSettingsOf(const t_elcglobalobject& settings);
// The column count as the tables use it: 4 … 100, anything else 16.
int ValidColumnCount(int columns);

// One placed piece of the page. A block is never cut, except at its `breaks` (offsets from
// its top, ascending), where a page may end: between two record text lines or table rows.
struct ReportBlock {
    enum class Kind { Title, TextLine, Chart, Table, Results };
    Kind kind = Kind::Title;
    int channel = -1;                     // 0 X, 1 Y for charts, tables and results
    int table = 0;                        // tables: 0, 1, … in order
    int firstPosition = 0, positions = 0; // tables: the block of positions (1-based)
    int line = 0;                         // text lines: the index into the record text
    platform::CanvasRect rect;
    std::vector<int> breaks;
    int head = 0; // tables: the header row, repeated above the rows a page goes on with
};

// The page from top to bottom, and the six separator heights the header draws.
struct ReportLayout {
    int width = 768;
    int height = 0; // at least the header's frame
    std::vector<ReportBlock> blocks;
    std::array<int, 6> separators{};
    // Per channel (X, Y): positions in one table, and the widths of its first and of every
    // other column.
    std::array<int, 2> positionsPerTable{};
    std::array<int, 2> firstColumnWidth{};
    std::array<int, 2> columnWidth{};
};

// A printed page shows the stretch [top, bottom) of the whole page. When it goes on with a
// table cut at the page before, the table's header row (`head` units high, of block
// `headBlock`) stands above the stretch.
struct ReportSlice {
    int top = 0, bottom = 0;
    int head = 0;
    int headBlock = -1;
    int offset = 0; // where the stretch (or its repeated header row) starts on the sheet
};

// A printed sheet of `height` units: the frame round it; the first page starts with the title
// boxes of the report, every further one with a running header (sample, standard, date) down
// to `runningBottom`; every page ends with a footer (file, "Page n of m") from `footerTop` on.
struct SheetGeometry {
    int height = 0;
    int footerTop = 0;
    int runningBottom = 0;
    int firstCapacity = 0; // units of the report on the first page
    int nextCapacity = 0;  // and on every further one, which start at nextOffset
    int nextOffset = 0;
};
SheetGeometry SheetGeometryOf(int sheetHeight);

// Splits the layout into pages of `pageHeight` units: a page ends at a block's bottom or at one
// of its breaks, never inside a block otherwise. A block that does not fit goes whole to the
// next page, unless it has breaks and is longer than half a page (it then fills the page up to
// its last break that fits) or is taller than a page without breaks (cut where the page ends).
// A table that goes on on the next page has its header row repeated there.
std::vector<ReportSlice> Paginate(const ReportLayout& layout, int pageHeight);

// How the report units sit on a sheet of the print layout: at 96 units per inch, shrunk when
// the page's width would not fit between the margins.
struct ReportSheet {
    double leftMm = 0, topMm = 0; // where the printable area starts
    double unitsPerMm = 96.0 / 25.4;
    int pageHeight = 0; // printable height in units
};
ReportSheet ReportSheetOf(const t_printparam& layout, int reportWidth = 768);

class ReportPage {
public:
    // `record` must outlive the page; lay out again after any change to it.
    explicit ReportPage(t_kivdaten& record);
    ~ReportPage();
    ReportPage(const ReportPage&) = delete;
    ReportPage& operator=(const ReportPage&) = delete;

    // Lays the page out for `standard` (1 … 3, 0 the record's own) and chart `view` (0 … 5, -1
    // the record's own); a standard or view other than the record's is set on the record, which
    // re-evaluates it, so the page never shows figures of another standard.
    void Layout(const ReportSettings& settings, int standard = 0, int view = -1);

    const ReportLayout& PageLayout() const { return layout_; }
    platform::CanvasSize Size() const { return {layout_.width, layout_.height}; }

    // The whole page at the origin, as the window shows it.
    void Paint(platform::Canvas& canvas) const;
    // Only the stretch [top, bottom) of it, in the same place: what a window needs to paint
    // where it is scrolled to.
    void Paint(platform::Canvas& canvas, int top, int bottom) const;

    // Pagination for sheets `sheetHeight` units high (see SheetGeometry); PaintPage paints the
    // whole sheet of page 0 … PageCount() - 1 — frame, header, content, footer — with its top
    // at y = 0. The window, the printer, the PDF and `kiv report` all show these sheets.
    void Paginate(int sheetHeight);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int SheetHeight() const { return sheet_.height; }
    const std::vector<ReportSlice>& Pages() const { return pages_; }
    void PaintPage(platform::Canvas& canvas, int page) const;

    // The header's draw commands of the last layout.
    const std::vector<std::string>& HeaderCommands() const { return header_; }

private:
    void paintBlocks(platform::Canvas& canvas, int top, int bottom,
                     const std::vector<std::string>& header) const;
    void paintSheet(platform::Canvas& canvas, int page) const;

    t_kivdaten& record_;
    ReportSettings settings_;
    ReportLayout layout_;
    std::vector<std::string> header_;
    ReportHeaderFields fields_;
    std::vector<std::string> sheetHeader_; // header_ without the frame: a sheet has its own
    SheetGeometry sheet_;
    std::vector<ReportSlice> pages_;
    std::array<std::unique_ptr<t_2dgrafik>, 2> charts_;
    std::array<std::unique_ptr<RecordChart>, 2> recordCharts_;
};
