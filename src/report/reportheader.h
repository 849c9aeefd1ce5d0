#pragma once
#include <array>
#include <string>
#include <vector>

class t_2dgrafikobject;
class t_kivdaten;

// The draw commands of the report page's header: frame, title boxes, header fields and the
// separators between the channel parts, with placeholders filled in and the legends inserted.

// The header template, one command a line (empty lines left out).
const std::vector<std::string>& ReportHeaderTemplate();

// The texts put into the header. Name and comment are written "-" when empty; a double quote
// in any of them is written as two single quotes, so that it cannot end the quoted text early.
struct ReportHeaderFields {
    std::string version;  // the application's version text
    std::string standard; // the name of the evaluation standard
    std::string name;     // sample name
    std::string comment;
    std::string dateTime; // "date - time"
    // Top of the X part, bottom of the X chart and tables, bottom of the X results, and the
    // same three for Y; a height is used only when above 0 and unlike every one before it.
    std::array<int, 6> separators{};
};

// The fields of a record: its standard's name, the sample name, comment, date and time; the
// separators are left to the layout.
ReportHeaderFields ReportHeaderFieldsOf(const t_kivdaten& record, const std::string& version);

// A legend for the chart of one channel at (x, y): heading, then one line and caption per
// series, each line in the series' own style, width and colour. Nothing is inserted for a
// legend that is not shown.
struct ReportLegend {
    bool shown = false;
    int x = 0, y = 0;
    std::vector<const t_2dgrafikobject*> series;
};

// The series a legend of channel 0 (X) or 1 (Y) lists: LegendOf the series its chart draws.
std::vector<const t_2dgrafikobject*> LegendSeries(const t_kivdaten& record, int channel);

// The header's lines for one layout of the report: placeholders replaced, and the legends of
// X and Y inserted in front of the lines that hold "LGX" and "LGY".
std::vector<std::string> BuildReportHeader(const std::vector<std::string>& templateLines,
                                           const ReportHeaderFields& fields,
                                           const ReportLegend& legendX,
                                           const ReportLegend& legendY);

// Inserts the legend's commands into `lines` in front of `position`; returns the position
// after them.
size_t InsertLegend(std::vector<std::string>& lines, size_t position, const ReportLegend& legend);
