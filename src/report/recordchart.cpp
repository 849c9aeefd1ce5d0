#include "report/recordchart.h"

#include "base/messagetext.h"
#include "charts/grafik.h"
#include "charts/messgraph.h"
#include "data/kivdaten.h"
#include "platform/canvas.h"
#include "settings/valuetext.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kUnitText = 107; // item 1 "sec"
// Margins of a chart panel: left, top, right, bottom.
constexpr int kLeftMargin = 84, kTopMargin = 24, kRightMargin = 16, kBottomMargin = 60;
constexpr int kLegendWidth = 190;
constexpr int kReadableLabelPixels = 40;

// Labels every division when divisions are wide, else every 2, 5 or 10, so that labelled
// ticks stand about kReadableLabelPixels apart or more.
int readableDivisions(int pixelsPerDivision) {
    for (int divisions : {1, 2, 5, 10})
        if (pixelsPerDivision * divisions >= kReadableLabelPixels) return divisions;
    return 10;
}

bool drawn(const t_2dgrafikobject& object) {
    if (object.IsFlag(t_2dgrafikobject::NeverDrawBit)) return false;
    return object.IsVisible() || object.Mark(1) || object.IsFlag(t_2dgrafikobject::AlwaysDrawBit);
}

} // namespace

void ScalePositionAxis(t_2dgrafikachse& x, double first, double second, double last) {
    const double step = second - first;
    const double span = 1.05 * (last - first);
    if (!(step > 0 && span > 0 && std::isfinite(span))) return;
    // Many positions close together: a round step from the optimiser in place of the position
    // distance, still stretched over 1.05 × the positions' span.
    if (std::floor(x.UsableLength() * step / span) < 3) {
        x.Optimize(10, 10, first + span, first);
        x.SetScale(0, -1, true, 0, first);
    } else {
        x.SetScale(0, -1, true, step, first);
    }
    const int pixels = static_cast<int>(std::floor(x.UsableLength() * x.StepValue() / span));
    x.SetIntParam(t_grafikachse::PixelsPerDivisionUnchecked, std::max(1, pixels));
}

void SpaceAxisLabels(t_2dgrafik& chart) {
    for (int axis : {0, 1}) {
        t_2dgrafikachse& a = chart.Axis(axis);
        a.SetIntParam(t_grafikachse::DivisionsPerLabel,
                      readableDivisions(a.PixelsPerDivisionValue()));
        a.SetIntParam(t_grafikachse::LabelDecimals, a.DecimalsForLabels());
    }
}

std::string SeriesCaption(const t_2dgrafikobject& object) {
    const auto* series = dynamic_cast<const t_mwarraygraph*>(&object);
    std::string caption = series ? series->caption : object.name;
    // The band captions name ±2s with the character code written out.
    return ReplaceAll(caption, "\\177", "\xB1");
}

RecordChart::RecordChart(t_2dgrafik& chart, const t_kivdaten& record, int channel)
    : chart_(chart), record_(record), channel_(channel == 1 ? 1 : 0) {
    chart_.SetTexts(t_2dgrafikdaten::XName, "Pos [%ME%]");
    chart_.SetTexts(t_2dgrafikdaten::XUnit, "\xB0");
    chart_.SetTexts(t_2dgrafikdaten::YName, channel_ == 0 ? "X [%ME%]" : "Y [%ME%]");
    chart_.SetTexts(t_2dgrafikdaten::YUnit, LoadText(kUnitText, 1));
    chart_.SetAxisScale(0, 1, true, 5, 20, 10, 0);
    chart_.SetAxisScale(1, 1, true, 5, 20, 10, 0);
    chart_.SetGrid(2, 1, 0, 1, 1, true, 0x808000);
    chart_.border.SetVisible(true);
    for (int axis : {0, 1}) {
        chart_.Axis(axis).SetIntParam(t_grafikachse::LabelledTickLength, 6);
        chart_.Axis(axis).SetIntParam(t_grafikachse::TickLength, 3);
    }
}

void RecordChart::Layout(int width, int height, bool withLegend) {
    const bool legend = withLegend && width >= 2 * kLegendWidth + kLeftMargin;
    const int right = kRightMargin + (legend ? kLegendWidth : 0);
    legendLeft_ = legend ? width - kLegendWidth + 8 : 0;
    chart_.SetMargins(kLeftMargin, kTopMargin);
    chart_.SetAxisLengths(std::max(20, width - kLeftMargin - right),
                          std::max(20, height - kTopMargin - kBottomMargin));
}

void RecordChart::SelectSeries() {
    const t_kivscandaten* channel = record_.Channel(channel_);
    chart_.RemoveExtra(nullptr);
    if (!channel) return;
    std::vector<t_2dgrafikobject*> list;
    channel->SelectChartSeries(0, 0, list);
    channel->SelectChartSeries(record_.Standard(), record_.ChartView(), list);
    for (t_2dgrafikobject* object : list)
        chart_.AddExtra(object);
}

void RecordChart::Scale() {
    t_kivdaten::Extent extent;
    const std::uint32_t options = channel_ == 0 ? 1u : 257u;
    if (record_.ChartExtent(options, extent) > 0) {
        chart_.OptimizeAxis(1, extent.yMinimum, extent.yMaximum);
    }
    const t_kivscandaten* channel = record_.Channel(101);
    if (channel && channel->Count(1) >= 2)
        ScalePositionAxis(chart_.xAxis, channel->NominalPosition(1), channel->NominalPosition(2),
                          channel->NominalPosition(-1));
    SpaceAxisLabels(chart_);
    chart_.SetAxisLengths(-1, -1);
}

std::vector<const t_2dgrafikobject*> RecordChart::LegendEntries() const {
    std::vector<const t_2dgrafikobject*> entries;
    std::vector<std::string> captions;
    for (const t_2dgrafikobject* object : chart_.Extra()) {
        if (!drawn(*object) || (object->Mark(2) && !object->Mark(1))) continue;
        const std::string caption = SeriesCaption(*object);
        if (caption.empty() ||
            std::find(captions.begin(), captions.end(), caption) != captions.end())
            continue;
        captions.push_back(caption);
        entries.push_back(object);
    }
    return entries;
}

void RecordChart::Paint(platform::Canvas& canvas, int width, int height) const {
    canvas.FillRect({0, 0, width, height}, chart_.backgroundColour);
    chart_.Draw(canvas, true);
    if (legendLeft_ <= 0) return;
    const platform::CanvasToolsSaver saved(canvas);
    platform::CanvasFont font;
    font.points = 8;
    canvas.SetFont(font);
    int y = chart_.Position(t_2dgrafikdaten::YTop) + 8;
    for (const t_2dgrafikobject* object : LegendEntries()) {
        object->ApplyTo(canvas);
        canvas.SetFont(font);
        const int lineHeight = canvas.TextExtent("Xg").height;
        const int mid = y + lineHeight / 2;
        canvas.Line(legendLeft_, mid, legendLeft_ + 24, mid);
        canvas.Text(legendLeft_ + 30, y, SeriesCaption(*object), platform::TextAlign::Left,
                    platform::TextBaseline::Top);
        y += lineHeight + 4;
    }
}
