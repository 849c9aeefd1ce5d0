#include "report/comparisonpage.h"

#include "base/messagetext.h"
#include "charts/grafik.h"
#include "charts/messgraph.h"
#include "data/comparison.h"
#include "platform/canvas.h"
#include "report/recordchart.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kUnitText = 107; // item 1 "sec"
constexpr int kMargin = 40;
constexpr int kLeftAxisRoom = 84, kBottomAxisRoom = 60, kTopRoom = 16, kRightRoom = 24;
// Colours 0x00BBGGRR: the first measurement blue, the second red, their difference grey.
constexpr int kBeforeColour = 0xB04000, kAfterColour = 0x1010D0, kDifferenceColour = 0x606060;

platform::CanvasFont font(int points, int style = 0) {
    platform::CanvasFont f;
    f.points = points;
    f.style = style;
    return f;
}

// Greedy word wrap into lines no wider than `width`.
std::vector<std::string> wrapped(const platform::Canvas& canvas, const std::string& text,
                                 int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && canvas.TextExtent(longer).width > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void takeValues(const std::vector<double>& from, std::vector<MeasuredValue>& to) {
    for (double v : from) {
        MeasuredValue m;
        m.Store(v);
        to.push_back(m);
    }
}

} // namespace

ComparisonPage::ComparisonPage(const MeasurementComparison& comparison, std::string beforeName,
                               std::string afterName, std::string standardName)
    : comparison_(comparison), beforeName_(std::move(beforeName)), afterName_(std::move(afterName)),
      standardName_(std::move(standardName)), chart_(std::make_unique<t_2dgrafik>()) {
    takeValues(comparison.nominal, x_);
    takeValues(comparison.before, before_);
    takeValues(comparison.after, after_);
    takeValues(comparison.difference, difference_);

    t_2dgrafik& chart = *chart_;
    chart.SetTexts(t_2dgrafikdaten::XName, "Pos [%ME%]");
    chart.SetTexts(t_2dgrafikdaten::XUnit, "\xB0");
    chart.SetTexts(t_2dgrafikdaten::YName, comparison.channel == 1 ? "Y [%ME%]" : "X [%ME%]");
    chart.SetTexts(t_2dgrafikdaten::YUnit, LoadText(kUnitText, 1));
    chart.SetGrid(2, 1, 0, 1, 1, true, 0x808000);
    chart.border.SetVisible(true);
    for (int axis : {0, 1}) {
        chart.Axis(axis).SetIntParam(t_grafikachse::LabelledTickLength, 6);
        chart.Axis(axis).SetIntParam(t_grafikachse::TickLength, 3);
    }
    // Distinct by colour and by line, so that a black-and-white print still tells them apart.
    const struct {
        const std::vector<MeasuredValue>& values;
        t_pen pen;
        int marker;
    } curves[] = {{before_, {0, 2, kBeforeColour}, 2},
                  {after_, {1, 2, kAfterColour}, 5},
                  {difference_, {2, 1, kDifferenceColour}, 0}};
    for (const auto& c : curves) {
        auto series = std::make_unique<t_mwarraygraph>();
        series->SetPen(c.pen);
        series->SetMarker(c.marker, 3, c.marker > 0 ? c.pen.colour : 0);
        series->SetArrays(c.values, x_);
        series->SetVisible(true);
        chart.AddExtra(series.get());
        series_.push_back(std::move(series));
    }
    const std::vector<std::string> captions = LegendCaptions();
    for (size_t i = 0; i < series_.size(); ++i)
        series_[i]->caption = captions[i];
}

ComparisonPage::~ComparisonPage() = default;

std::vector<std::string> ComparisonPage::LegendCaptions() const {
    return {"before: " + beforeName_, "after: " + afterName_, "difference after - before"};
}

int ComparisonPage::paintChart(platform::Canvas& canvas, int left, int top, int width,
                               int height) const {
    t_2dgrafik& chart = *chart_;
    chart.SetMargins(left + kLeftAxisRoom, top + kTopRoom);
    chart.SetAxisLengths(std::max(20, width - kLeftAxisRoom - kRightRoom),
                         std::max(20, height - kTopRoom - kBottomAxisRoom));
    // One scale for all three curves.
    double low = 0.0, high = 0.0;
    for (const std::vector<double>* v :
         {&comparison_.before, &comparison_.after, &comparison_.difference})
        for (double d : *v) {
            low = std::min(low, d);
            high = std::max(high, d);
        }
    chart.OptimizeAxis(1, low, high);
    // x as the measurement's own charts have it.
    const std::vector<double>& nominal = comparison_.nominal;
    ScalePositionAxis(chart.xAxis, nominal[0], nominal[1], nominal.back());
    SpaceAxisLabels(chart);
    chart.SetAxisLengths(-1, -1);
    chart.Draw(canvas, true);

    // The legend below the chart: a sample of each line, then the file it stands for.
    int y = top + height + 4;
    canvas.SetFont(font(9));
    const int lineHeight = canvas.TextExtent("Xg").height;
    const std::vector<std::string> captions = LegendCaptions();
    for (size_t i = 0; i < series_.size(); ++i) {
        series_[i]->ApplyTo(canvas);
        canvas.SetFont(font(9));
        const int mid = y + lineHeight / 2;
        canvas.Line(left + kLeftAxisRoom, mid, left + kLeftAxisRoom + 40, mid);
        canvas.Text(left + kLeftAxisRoom + 50, y, captions[i]);
        y += lineHeight + 4;
    }
    return y;
}

int ComparisonPage::paintValues(platform::Canvas& canvas, int left, int top) const {
    canvas.SetFont(font(10, platform::CanvasFont::Bold));
    const int lineHeight = canvas.TextExtent("Xg").height + 4;
    const int columns[] = {left, left + 260, left + 400, left + 540};
    canvas.Text(columns[0], top, "characteristic (arcsec)");
    canvas.Text(columns[1] + 120, top, "before", platform::TextAlign::Right);
    canvas.Text(columns[2] + 120, top, "after", platform::TextAlign::Right);
    canvas.Text(columns[3] + 120, top, "change", platform::TextAlign::Right);
    int y = top + lineHeight;
    canvas.SetPen({platform::PenStyle::Solid, 1, 0x000000});
    canvas.Line(left, y - 2, columns[3] + 120, y - 2);
    canvas.SetFont(font(10));
    for (const ComparedValue& v : comparison_.values) {
        canvas.Text(columns[0], y, v.name);
        canvas.Text(columns[1] + 120, y, v.shown ? ComparisonSeconds(v.before) : "---",
                    platform::TextAlign::Right);
        canvas.Text(columns[2] + 120, y, v.shown ? ComparisonSeconds(v.after) : "---",
                    platform::TextAlign::Right);
        canvas.Text(columns[3] + 120, y, ComparisonChange(v), platform::TextAlign::Right);
        y += lineHeight;
    }
    return y;
}

void ComparisonPage::Paint(platform::Canvas& canvas, int width, int height) const {
    const platform::CanvasToolsSaver saved(canvas);
    canvas.FillRect({0, 0, width, height}, 0xFFFFFF);
    const int inner = width - 2 * kMargin;
    int y = kMargin;
    canvas.SetFont(font(14, platform::CanvasFont::Bold));
    canvas.Text(kMargin, y, "Comparison of two measurements");
    y += canvas.TextExtent("Xg").height + 12;

    canvas.SetFont(font(10));
    const int lineHeight = canvas.TextExtent("Xg").height + 4;
    for (const std::string& line :
         {"Before: " + beforeName_, "After: " + afterName_,
          std::string("Channel ") + (comparison_.channel == 1 ? "Y" : "X") + ", " + standardName_ +
              ", mean deviation of both directions from position 1"}) {
        for (const std::string& part : wrapped(canvas, line, inner)) {
            canvas.Text(kMargin, y, part);
            y += lineHeight;
        }
    }
    y += 8;
    const bool alarm = comparison_.verdict == ComparisonVerdict::WrongSign ||
                       comparison_.verdict == ComparisonVerdict::NotLoaded ||
                       comparison_.verdict == ComparisonVerdict::Overcompensated ||
                       comparison_.verdict == ComparisonVerdict::Worse;
    platform::CanvasFont verdict = font(11, platform::CanvasFont::Bold);
    if (alarm) verdict.colour = 0x0000C0;
    canvas.SetFont(verdict);
    for (const std::string& part : wrapped(canvas, comparison_.verdictText, inner)) {
        canvas.Text(kMargin, y, part);
        y += canvas.TextExtent("Xg").height + 4;
    }
    y += 12;
    const int chartHeight = std::max(200, std::min(560, height - y - 420));
    y = paintChart(canvas, kMargin, y, inner, chartHeight);
    paintValues(canvas, kMargin, y + 20);
}
