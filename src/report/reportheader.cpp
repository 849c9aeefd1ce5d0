#include "report/reportheader.h"

#include "base/messagetext.h"
#include "charts/drawobject.h"
#include "charts/grafikobject.h"
#include "data/kivdaten.h"
#include "report/recordchart.h"
#include "settings/valuetext.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

constexpr int kVersionText = 243;

// Text that goes between the double quotes of an "LB" command.
std::string quotable(std::string_view text) {
    return ReplaceAll(text, "\"", "''");
}

// Replaces the placeholders in one pass from left to right, so that text put in is never
// searched again (a sample named "%DATE" stays so).
std::string fillIn(std::string_view line,
                   const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        const auto hit = std::find_if(values.begin(), values.end(), [&](const auto& v) {
            return line.substr(i, v.first.size()) == v.first;
        });
        if (hit == values.end()) {
            out += line[i++];
        } else {
            out += hit->second;
            i += hit->first.size();
        }
    }
    return out;
}

} // namespace

const std::vector<std::string>& ReportHeaderTemplate() {
    static const std::vector<std::string> lines = {
        // pen
        "PC 0",
        "PW 1",
        // frame and title boxes
        "R 4 4 764 1080",
        "R 264 4 484 70",
        "L 4 26 264 26",
        "L 484 26 764 26",
        "L 4 48 264 48",
        "L 484 48 764 48",
        "L 4 70 764 70",
        // title
        "TA 1 1",
        "FN \"Arial\"",
        "FP 12 B",
        "LB 374 37 \"KIV-Measurement\"",
        // header fields
        "TA 0 1",
        "FP 8 B",
        "LB 500 15 \"KIV %VERS\"",
        "LB 500 37 \"Evaluation using %AUSW\"",
        "FP 8",
        "LB 20 15 \"%TITEL1\"",
        "LB 20 37 \"%TITEL2\"",
        "LB 20 59 \"Name of meas.:\"",
        "// LB 20 81  \"Comments:\"",
        "LB 128 59 \"%NAME\"",
        "// LB 140 81  \"%COMM\"",
        "LB 500 59 \"Time of meas.:\"",
        "LB 580 59 \"%DATE\"",
        // separators between the channel parts, and where the legends go
        "TA 0 0",
        "FP 8",
        "L 4 %L1 764 %L1",
        "L 4 %L2 764 %L2",
        "L 4 %L3 764 %L3",
        "; LGX",
        "L 4 %L4 764 %L4",
        "L 4 %L5 764 %L5",
        "L 4 %L6 764 %L6",
        "; LGY",
    };
    return lines;
}

ReportHeaderFields ReportHeaderFieldsOf(const t_kivdaten& record, const std::string& version) {
    ReportHeaderFields fields;
    fields.version = version;
    fields.standard = record.ParameterText(t_kivdaten::ParameterTextKind::StandardName);
    fields.name = record.sample.Text(t_xycomment::Name);
    fields.comment = record.sample.Text(t_xycomment::Comment);
    fields.dateTime = record.sample.Text(t_xycomment::DateAndTime);
    return fields;
}

std::vector<const t_2dgrafikobject*> LegendSeries(const t_kivdaten& record, int channel) {
    return LegendOf(DrawnSeries(record, channel));
}

std::vector<std::string> BuildReportHeader(const std::vector<std::string>& templateLines,
                                           const ReportHeaderFields& fields,
                                           const ReportLegend& legendX,
                                           const ReportLegend& legendY) {
    const auto orDash = [](const std::string& text) { return text.empty() ? "-" : text; };
    std::vector<std::pair<std::string, std::string>> values = {
        {"%VERS", quotable(FormatText(kVersionText, fields.version))},
        {"%TITEL1", ""},
        {"%TITEL2", ""},
        {"%NAME", quotable(orDash(fields.name))},
        {"%COMM", quotable(orDash(fields.comment))},
        {"%DATE", quotable(fields.dateTime)},
        {"%AUSW", quotable(fields.standard)},
    };
    // A separator height that is not above 0 or repeats an earlier one keeps its placeholder,
    // which makes its line draw nothing: parts that are not shown leave no doubled lines.
    for (size_t i = 0; i < fields.separators.size(); ++i) {
        const int height = fields.separators[i];
        const auto earlier = fields.separators.begin() + static_cast<std::ptrdiff_t>(i);
        if (height > 0 && std::find(fields.separators.begin(), earlier, height) == earlier)
            values.emplace_back("%L" + std::to_string(i + 1), std::to_string(height));
    }

    std::vector<std::string> lines;
    lines.reserve(templateLines.size() + 4 * (legendX.series.size() + legendY.series.size()) + 6);
    for (const std::string& line : templateLines) {
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        // The markers are looked for in the template's line, never in the texts put in.
        if (line.find("LGX") != std::string::npos)
            InsertLegend(lines, lines.size(), legendX);
        else if (line.find("LGY") != std::string::npos)
            InsertLegend(lines, lines.size(), legendY);
        lines.push_back(fillIn(line, values));
    }
    return lines;
}

size_t InsertLegend(std::vector<std::string>& lines, size_t position, const ReportLegend& legend) {
    position = std::min(position, lines.size());
    if (!legend.shown) return position;
    const int x = legend.x, y = legend.y;
    std::vector<std::string> commands = {
        "FP 8 BU",
        FormatString("LB %d %d \"Legend:\"", {x, y}),
        "FP 8",
    };
    int k = 0;
    for (const t_2dgrafikobject* series : legend.series) {
        if (!series) continue;
        using Style = t_drawobject::StyleIndex;
        // A series without a pen of its own draws with the default one; width 0 is the
        // thinnest line, which the command writes as 1.
        const int style = std::max(0, series->GetStyle(Style::PenStyle));
        const int width = std::max(1, series->GetStyle(Style::PenWidth));
        const int colour = std::max(0, series->GetStyle(Style::PenColour));
        const int lineY = y + 27 + 14 * k;
        commands.push_back(FormatString("L %d %d %d %d S%d W%d C%d",
                                        {x, lineY, x + 36, lineY, style, width, colour}));
        commands.push_back(FormatString(
            "LB %d %d \"%s\"", {x + 44, y + 20 + 14 * k, quotable(SeriesCaption(*series))}));
        ++k;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(position), commands.begin(),
                 commands.end());
    return position + commands.size();
}
