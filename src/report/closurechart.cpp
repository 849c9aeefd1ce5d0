#include "report/closurechart.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "data/closureset.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeftMargin = 84, kTopMargin = 40, kRightMargin = 16, kBottomMargin = 60;
constexpr int kLegendWidth = 190;
constexpr int kCurveColour = 0x0000C0; // dark red (0x00BBGGRR)
constexpr int kBandColour = 0x808080;
constexpr double kCoverage = 2.0; // the band: ± 2 standard uncertainties

} // namespace

ClosureChart::ClosureChart(const ClosureInput& input, const ClosureSolution& solution, Curve curve)
    : curve_(t_pen{0, 2, kCurveColour}), bandHigh_(t_pen{1, 1, kBandColour}),
      bandLow_(t_pen{1, 1, kBandColour}) {
    const bool table = curve == TableErrors;
    const std::vector<double>& values = table ? solution.table : solution.faces;
    const std::vector<double>& u = table ? solution.tableUncertainty : solution.faceUncertainty;
    for (size_t i = 0; i < values.size(); ++i) {
        x_.push_back(table ? (i < input.nominal.size() ? input.nominal[i] : 0.0)
                           : static_cast<double>(i + 1));
        value_.push_back(values[i]);
        high_.push_back(values[i] + kCoverage * u[i]);
        low_.push_back(values[i] - kCoverage * u[i]);
    }
    title_ = table ? "Table errors, channel " + std::string(input.channel ? "Y" : "X")
                   : "Face errors of the polygon \"" + input.polygonName +
                         "\" (sign of the polygon file)";
    curve_.SetPoints(x_, value_);
    curve_.SetMarker(5, 3, kCurveColour);
    curve_.name = table ? "table error" : "face error";
    bandHigh_.SetPoints(x_, high_);
    bandLow_.SetPoints(x_, low_);
    bandHigh_.name = bandLow_.name = "\xB1 2 u";
    for (t_messgraph* g : {&bandHigh_, &bandLow_, &curve_}) {
        g->SetVisible(true);
        chart_.AddExtra(g);
    }
    chart_.SetTexts(t_2dgrafikdaten::XName, table ? "Pos [%ME%]" : "Surface");
    chart_.SetTexts(t_2dgrafikdaten::XUnit, table ? "\xB0" : "");
    chart_.SetTexts(t_2dgrafikdaten::YName, std::string(input.channel ? "Y" : "X") + " [%ME%]");
    chart_.SetTexts(t_2dgrafikdaten::YUnit, LoadText(107, 1));
    chart_.SetAxisScale(0, 1, true, 5, 20, 10, 0);
    chart_.SetAxisScale(1, 1, true, 5, 20, 10, 0);
    chart_.SetGrid(2, 1, 0, 1, 1, true, 0x808000);
    chart_.border.SetVisible(true);
}

void ClosureChart::Layout(int width, int height) {
    const bool legend = width >= 2 * kLegendWidth + kLeftMargin;
    legendLeft_ = legend ? width - kLegendWidth + 8 : 0;
    chart_.SetMargins(kLeftMargin, kTopMargin);
    chart_.SetAxisLengths(
        std::max(20, width - kLeftMargin - kRightMargin - (legend ? kLegendWidth : 0)),
        std::max(20, height - kTopMargin - kBottomMargin));
    double low = 0.0, high = 0.0;
    for (const auto* v : {&value_, &high_, &low_})
        for (double y : *v)
            if (std::isfinite(y)) {
                low = std::min(low, y);
                high = std::max(high, y);
            }
    chart_.OptimizeAxis(1, low, high);
    // One division per position or surface over 1.05 times their span, labelled every so
    // many divisions that the labels stand at least 40 pixels apart.
    if (x_.size() >= 2) {
        t_2dgrafikachse& x = chart_.xAxis;
        const double step = x_[1] - x_[0], span = 1.05 * (x_.back() - x_.front());
        x.SetScale(0, -1, true, step, x_.front());
        const int pixels = std::max(1, static_cast<int>(x.UsableLength() * step / span));
        x.SetIntParam(t_grafikachse::PixelsPerDivisionUnchecked, pixels);
        x.SetIntParam(t_grafikachse::DivisionsPerLabel, (40 + pixels - 1) / pixels);
        x.SetIntParam(t_grafikachse::LabelDecimals, x.DecimalsForLabels());
    }
    chart_.SetAxisLengths(-1, -1);
}

void ClosureChart::Paint(platform::Canvas& canvas, int width, int height) const {
    canvas.FillRect({0, 0, width, height}, chart_.backgroundColour);
    chart_.Draw(canvas, true);
    const platform::CanvasToolsSaver saved(canvas);
    platform::CanvasFont font;
    font.points = 10;
    font.style = platform::CanvasFont::Bold;
    canvas.SetFont(font);
    canvas.Text(kLeftMargin, 8, title_, platform::TextAlign::Left, platform::TextBaseline::Top);
    if (legendLeft_ <= 0) return;
    font.points = 8;
    font.style = 0;
    int y = chart_.Position(t_2dgrafikdaten::YTop) + 8;
    for (const t_messgraph* g : {&curve_, &bandHigh_}) {
        g->ApplyTo(canvas);
        canvas.SetFont(font);
        const int lineHeight = canvas.TextExtent("Xg").height;
        canvas.Line(legendLeft_, y + lineHeight / 2, legendLeft_ + 24, y + lineHeight / 2);
        canvas.Text(legendLeft_ + 30, y, g->name, platform::TextAlign::Left,
                    platform::TextBaseline::Top);
        y += lineHeight + 4;
    }
}

std::string ClosureSecondsText(double value) {
    return std::isfinite(value) ? FormatNumber(3, value) : std::string("-");
}

std::string ClosureHarmonicsText(const std::vector<int>& harmonics) {
    std::string out;
    for (size_t i = 0; i < harmonics.size(); ++i)
        out += (i ? ", " : "") + std::to_string(harmonics[i]);
    return out;
}

std::vector<std::string> ClosureTableHeadings() {
    return {"Pos.",  "Nominal [\xB0]", "Table error [\"]", "u [\"]", "Surface", "Face error [\"]",
            "u [\"]"};
}

std::vector<std::vector<std::string>> ClosureTableRows(const ClosureInput& input,
                                                       const ClosureSolution& solution) {
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < solution.table.size(); ++i)
        rows.push_back({std::to_string(i + 1),
                        i < input.nominal.size() ? FormatNumber(3, input.nominal[i]) : "",
                        ClosureSecondsText(solution.table[i]),
                        ClosureSecondsText(solution.tableUncertainty[i]), std::to_string(i + 1),
                        ClosureSecondsText(solution.faces[i]),
                        ClosureSecondsText(solution.faceUncertainty[i])});
    return rows;
}
