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
constexpr int kLegendWidth = RecordChart::LegendColumnWidth;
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

bool inBackground(const t_2dgrafikobject& object) {
    return object.Mark(2) && !object.Mark(1);
}

// Whether a view of the standard is about the readings of a direction (0 positive, 1
// negative): the ISO 230-2 views of one direction and the backlash are not.
bool viewShowsDirection(int standard, int view, int direction) {
    if (standard != t_kivscandaten::ISO230_2) return true;
    switch (view) {
    case 3:
        return direction == 0;
    case 4:
        return direction == 1;
    case 5:
        return false;
    default:
        return true;
    }
}

// The results that only a measurement in both directions has.
constexpr int kBothDirections[] = {
    t_kivscandaten::MeanNegative,     t_kivscandaten::ReversalSpan,
    t_kivscandaten::ReversalBandHigh, t_kivscandaten::ReversalBandLow,
    t_kivscandaten::SignedReversal,   t_kivscandaten::RepeatabilityBidirectional,
    t_kivscandaten::NegativeHigh,     t_kivscandaten::NegativeLow,
};

bool existsFor(const t_kivscandaten& channel, const t_2dgrafikobject& object) {
    if (!channel.bidirectional) {
        if (object.Group() == &channel.Group(1)) return false;
        for (int number : kBothDirections)
            if (&object == channel.ChartSeries(number)) return false;
    }
    t_drawobject::Range range;
    if (object.Extent(range, 0) <= 0) return false;
    for (double v : {range.xMinimum, range.xMaximum, range.yMinimum, range.yMaximum})
        if (!std::isfinite(v)) return false;
    return true;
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

std::vector<t_2dgrafikobject*> DrawnSeries(const t_kivdaten& record, int channel) {
    const t_kivscandaten* data = record.Channel(channel == 1 ? 1 : 0);
    if (!data || !data->active) return {};
    std::vector<t_2dgrafikobject*> list;
    data->SelectChartSeries(0, 0, list);
    data->SelectChartSeries(record.Standard(), record.ChartView(), list);
    std::vector<t_2dgrafikobject*> out;
    for (t_2dgrafikobject* object : list) {
        if (!drawn(*object)) continue;
        if (inBackground(*object)) {
            const int direction = object->Group() == &data->Group(0)   ? 0
                                  : object->Group() == &data->Group(1) ? 1
                                                                       : -1;
            if (direction < 0 ||
                !viewShowsDirection(record.Standard(), record.ChartView(), direction))
                continue;
        }
        if (existsFor(*data, *object)) out.push_back(object);
    }
    return out;
}

std::vector<const t_2dgrafikobject*> LegendOf(const std::vector<t_2dgrafikobject*>& series) {
    std::vector<const t_2dgrafikobject*> entries;
    std::vector<std::string> captions;
    for (const t_2dgrafikobject* object : series) {
        const std::string caption = SeriesCaption(*object);
        if (caption.empty() ||
            std::find(captions.begin(), captions.end(), caption) != captions.end())
            continue;
        captions.push_back(caption);
        entries.push_back(object);
    }
    return entries;
}

namespace {
constexpr int kSampleLength = 30, kSampleGap = 6, kLegendFontPoints = 8;

platform::CanvasFont legendFont() {
    platform::CanvasFont font;
    font.points = kLegendFontPoints;
    return font;
}
} // namespace

int PaintLegend(platform::Canvas& canvas, const std::vector<const t_2dgrafikobject*>& entries,
                int x, int y) {
    const platform::CanvasToolsSaver saved(canvas);
    canvas.SetFont(legendFont());
    const int lineHeight = canvas.TextExtent("Xg").height;
    const int rowHeight = std::max(lineHeight + 4, 14);
    int top = y;
    for (const t_2dgrafikobject* object : entries) {
        t_2dgrafik::ApplyDrawnTools(canvas, *object);
        canvas.SetFont(legendFont());
        const int mid = top + rowHeight / 2;
        canvas.Line(x, mid, x + kSampleLength, mid);
        if (const auto* curve = dynamic_cast<const t_messgraph*>(object))
            curve->DrawMarkerAt(canvas, x + kSampleLength / 2, mid);
        platform::CanvasFont font = legendFont();
        canvas.SetFont(font);
        canvas.Text(x + kSampleLength + kSampleGap, mid, SeriesCaption(*object),
                    platform::TextAlign::Left, platform::TextBaseline::Middle);
        top += rowHeight;
    }
    return top - y;
}

int LegendWidth(platform::Canvas& canvas, const std::vector<const t_2dgrafikobject*>& entries) {
    const platform::CanvasToolsSaver saved(canvas);
    canvas.SetFont(legendFont());
    int widest = 0;
    for (const t_2dgrafikobject* object : entries)
        widest = std::max(widest, canvas.TextExtent(SeriesCaption(*object)).width);
    return kSampleLength + kSampleGap + widest;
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
    // A light grid: the curves are what the eye should find.
    chart_.SetGrid(2, 1, 0, 1, 1, true, 0xC0C0C0);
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
    chart_.RemoveExtra(nullptr);
    for (t_2dgrafikobject* object : DrawnSeries(record_, channel_))
        chart_.AddExtra(object);
}

bool RecordChart::DrawnExtent(double& xMinimum, double& xMaximum, double& yMinimum,
                              double& yMaximum) const {
    bool any = false;
    for (const t_2dgrafikobject* object : chart_.Extra()) {
        t_drawobject::Range r;
        if (object->Extent(r, 0) <= 0) continue;
        if (!any) {
            xMinimum = r.xMinimum, xMaximum = r.xMaximum;
            yMinimum = r.yMinimum, yMaximum = r.yMaximum;
        } else {
            xMinimum = std::min(xMinimum, r.xMinimum), xMaximum = std::max(xMaximum, r.xMaximum);
            yMinimum = std::min(yMinimum, r.yMinimum), yMaximum = std::max(yMaximum, r.yMaximum);
        }
        any = true;
    }
    return any;
}

void RecordChart::Scale() {
    // An automatic fit is no step the operator could undo: the histories keep what they hold.
    for (int axis : {0, 1})
        chart_.Axis(axis).ScaleHistory(-1, 2);
    scale();
    for (int axis : {0, 1})
        chart_.Axis(axis).ScaleHistory(-1, 1);
}

void RecordChart::Fit() {
    for (int axis : {0, 1})
        chart_.Axis(axis).ScaleHistory(0, 1);
    Scale();
    for (int axis : {0, 1})
        chart_.Axis(axis).ScaleHistory(0, 1);
}

void RecordChart::scale() {
    double xMinimum = 0, xMaximum = 0, yMinimum = 0, yMaximum = 0;
    if (DrawnExtent(xMinimum, xMaximum, yMinimum, yMaximum))
        chart_.OptimizeAxis(1, yMinimum, yMaximum);
    const t_kivscandaten* channel = record_.Channel(101);
    if (channel && channel->Count(1) >= 2)
        ScalePositionAxis(chart_.xAxis, channel->NominalPosition(1), channel->NominalPosition(2),
                          channel->NominalPosition(-1));
    SpaceAxisLabels(chart_);
    chart_.SetAxisLengths(-1, -1);
}

std::vector<const t_2dgrafikobject*> RecordChart::LegendEntries() const {
    return LegendOf(chart_.Extra());
}

void RecordChart::Paint(platform::Canvas& canvas, int width, int height) const {
    canvas.FillRect({0, 0, width, height}, chart_.backgroundColour);
    chart_.Draw(canvas, true);
    if (legendLeft_ <= 0) return;
    PaintLegend(canvas, LegendEntries(), legendLeft_, chart_.Position(t_2dgrafikdaten::YTop));
}
