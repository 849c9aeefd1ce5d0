#pragma once
#include <array>
#include <string>
#include <vector>

class t_2dgrafikobject;

// The draw commands of the report page's header: frame, title boxes, header fields and the
// separators between the channel parts, with placeholders filled in and the legends inserted.

// The header template, one command a line (empty lines left out).
const std::vector<std::string>& ReportHeaderTemplate();

struct ReportHeaderFields {
    std::string version;  // the application's version text
    std::string standard; // the name of the evaluation standard
    std::string name;     // sample name; "-" when empty
    std::string comment;  // "-" when empty
    std::string dateTime; // "date - time"
    // Top of the X part, bottom of the X chart and tables, bottom of the X results, and the
    // same three for Y; a height is used only when above 0 and unlike every one before it.
    std::array<int, 6> separators{};
};

// A legend for the chart of one channel at (x, y): heading, then one line and caption per
// series.
struct ReportLegend {
    bool shown = false;
    int x = 0, y = 0;
    std::vector<const t_2dgrafikobject*> series;
};

// The header's lines for one layout of the report: placeholders replaced, and the legends of
// X and Y inserted in front of the lines that hold "LGX" and "LGY".
std::vector<std::string> BuildReportHeader(const std::vector<std::string>& templateLines,
                                           const ReportHeaderFields& fields,
                                           const ReportLegend& legendX,
                                           const ReportLegend& legendY);

// Inserts the legend's commands into `lines` in front of `position`; returns the position
// after them.
size_t InsertLegend(std::vector<std::string>& lines, size_t position, const ReportLegend& legend);
