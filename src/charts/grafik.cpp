#include "charts/grafik.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "platform/canvas.h"
#include "settings/reginifile.h"

#include <algorithm>
#include <cmath>

using platform::Canvas;
using platform::CanvasSize;

namespace {

constexpr int kBorderText = 8080;
constexpr int kCrossHairsText = 8081;
constexpr int kMaximumLabelLength = 30;
// A tick walk never needs more steps than an axis has pixels; the guard only stops a
// degenerate scale from looping.
constexpr int kMaximumTicks = 20000;

std::string labelOf(int decimals, double value, double step) {
    // A tick at the origin computed as a sum of steps may land a hair off 0; it reads 0.
    if (std::abs(value) < std::abs(step) * 1e-9) value = 0;
    std::string text = " " + FormatNumber(decimals, value) + " ";
    if (text.size() > kMaximumLabelLength) text.resize(kMaximumLabelLength);
    return text;
}

std::uint32_t paler(std::uint32_t colour) {
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t c = (colour >> shift) & 0xFFu;
        result |= (c + (255u - c) * 13u / 20u) << shift;
    }
    return result;
}

// The tick values of an axis from `first` on, in one direction: value k is first + k × step
// (linear, computed from k so no error adds up) or first × base^k (logarithmic).
double tickValue(const t_2dgrafikachse& axis, double first, double step, int k) {
    if (axis.IsLinear()) return first + k * step;
    return first * std::pow(axis.LogBase(), k);
}

// The axis pixels (0 … length) of the unlabelled ticks: every division of a linear axis, every
// value of the decade subdivision of a base-10 one.
std::vector<int> minorTicks(const t_2dgrafikachse& axis) {
    std::vector<int> pixels;
    const int length = axis.GetIntParam(t_grafikachse::Length);
    if (axis.IsLinear()) {
        const double first = axis.FirstTick(false, true);
        for (int direction : {1, -1}) {
            for (int k = direction > 0 ? 0 : -1; std::abs(k) < kMaximumTicks; k += direction) {
                int px = 0;
                if (!axis.ValueToPixel(first + k * axis.StepValue(), px)) break;
                if (px > length || px < 0) break;
                pixels.push_back(px);
            }
        }
    } else if (axis.GetIntParam(t_grafikachse::ScaleType) == t_grafikachse::Log10) {
        double v = axis.FirstTick(false, true);
        for (int n = 0; n < kMaximumTicks && v > 0; ++n, v = axis.NextLogTick(true, v)) {
            int px = 0;
            if (!axis.ValueToPixel(v, px) || px > length) break;
            if (px >= 0) pixels.push_back(px);
        }
    }
    return pixels;
}

struct LabelledTick {
    int pixel;
    double value;
    bool first;    // the tick at the first position
    bool forwards; // walked away from the origin (else back from it)
};

// The labelled ticks in the order they are drawn: from the first one at or after the origin
// up to the far end (short of an arrow), then back from the one before it down to the near
// end. A step is the labelled step (one decade on logarithmic axes).
std::vector<LabelledTick> labelledTicks(const t_2dgrafikachse& axis, double valueStep) {
    std::vector<LabelledTick> ticks;
    const int length = axis.GetIntParam(t_grafikachse::Length);
    const int arrow = axis.GetIntParam(t_grafikachse::ArrowLength);
    const int highest = arrow > 0 ? length - arrow - 1 : length;
    const int lowest = arrow > 0 ? arrow + 1 : 0;
    const double first = axis.FirstTick(true, true);
    for (int k = 0; k < kMaximumTicks; ++k) {
        const double value = tickValue(axis, first, valueStep, k);
        int px = 0;
        if (!axis.ValueToPixel(value, px) || px > highest) break;
        if (px >= 0) ticks.push_back({px, value, k == 0, true});
    }
    for (int k = -1; k > -kMaximumTicks; --k) {
        const double value = tickValue(axis, first, valueStep, k);
        int px = 0;
        if (!axis.ValueToPixel(value, px) || px < lowest) break;
        if (px <= length) ticks.push_back({px, value, false, false});
    }
    return ticks;
}

} // namespace

t_2dgrafik::t_2dgrafik() : border(t_pen{0, 1, 0x000000}), crossHairs(t_pen{0, 1, 0x0000FF}) {
    border.name = LoadText(kBorderText);
    border.SetVisible(false);
    crossHairs.name = LoadText(kCrossHairsText);
    crossHairs.SetVisible(false);
    grid.SetPen(t_pen{2, 1, 0x000080});
    grid.SetVisible(false);
    SetFlag(0, true);
    SetFlag(DrawObjectsBit, true);
    SetFlag(DrawExtraBit, true);
    optimiser = [](t_2dgrafik& chart, int axis, double minimum, double maximum) {
        return chart.OptimizeAxis(axis, minimum, maximum);
    };
}

t_2dgrafik::~t_2dgrafik() = default;

void t_2dgrafik::Assign(const t_2dgrafikdaten& other) {
    if (&other == this) return;
    BeginUpdate();
    t_2dgrafikdaten::Assign(other);
    if (const auto* chart = dynamic_cast<const t_2dgrafik*>(&other)) {
        border.Assign(chart->border);
        crossHairs.Assign(chart->crossHairs);
        grid.Assign(chart->grid);
        backgroundColour = chart->backgroundColour;
        SetCurveCount(chart->CurveCount());
        for (int n = 1; n <= CurveCount(); ++n)
            Curve(n)->Assign(*chart->Curve(n));
    }
    EndUpdate();
    Notify(Assigned);
}

void t_2dgrafik::SetCurveCount(int count) {
    count = std::max(0, count);
    while (static_cast<int>(curves_.size()) > count)
        curves_.pop_back();
    while (static_cast<int>(curves_.size()) < count) {
        auto curve = std::make_unique<t_lineargraph>();
        curve->SetVisible(false);
        curves_.push_back(std::move(curve));
    }
}

t_lineargraph* t_2dgrafik::Curve(int number) const {
    if (number < 1 || number > CurveCount()) return nullptr;
    return curves_[static_cast<size_t>(number - 1)].get();
}

void t_2dgrafik::SetGrid(int style, int width, int showMode, int yMode, int xMode, bool visible,
                         int colour) {
    grid.SetLine(style, width, colour, visible);
    grid.SetDistanceMode(2, showMode);
    grid.SetDistanceMode(1, yMode);
    grid.SetDistanceMode(0, xMode);
}

void t_2dgrafik::AddExtra(t_2dgrafikobject* object) {
    if (object && std::find(extra_.begin(), extra_.end(), object) == extra_.end())
        extra_.push_back(object);
}

void t_2dgrafik::RemoveExtra(t_2dgrafikobject* object) {
    if (!object)
        extra_.clear();
    else
        std::erase(extra_, object);
}

// ---------------------------------------------------------------------------------------------

void t_2dgrafik::DrawText(Canvas& canvas, int, const std::string& text, int y, int x) const {
    canvas.Text(x, y, text, platform::TextAlign::Left, platform::TextBaseline::Top);
}

void t_2dgrafik::Draw(Canvas& canvas, bool transparent) const {
    const platform::CanvasToolsSaver saved(canvas);
    platform::CanvasBrush brush = canvas.Brush();
    brush.solid = !transparent;
    canvas.SetBrush(brush);
    DrawAxes(canvas);
    if (IsFlag(DrawObjectsBit)) {
        drawObject(canvas, grid, true);
        for (const auto& curve : curves_)
            drawObject(canvas, *curve, false);
    }
    if (IsFlag(DrawExtraBit)) {
        for (const t_2dgrafikobject* object : extra_)
            drawObject(canvas, *object, false);
    }
}

void t_2dgrafik::drawObject(Canvas& canvas, const t_drawobject& object, bool isGrid) const {
    const auto* chartObject = dynamic_cast<const t_2dgrafikobject*>(&object);
    if (object.IsFlag(t_2dgrafikobject::NeverDrawBit)) return;
    const bool marked = chartObject && chartObject->Mark(1);
    if (!object.IsVisible() && !object.IsFlag(t_2dgrafikobject::AlwaysDrawBit) && !marked) return;
    const platform::CanvasToolsSaver saved(canvas);
    ApplyDrawnTools(canvas, object);
    if (isGrid)
        grid.DrawOn(canvas, *this);
    else if (chartObject)
        chartObject->DrawOn(canvas, *this);
}

void t_2dgrafik::ApplyDrawnTools(Canvas& canvas, const t_drawobject& object) {
    object.ApplyTo(canvas);
    const auto* chartObject = dynamic_cast<const t_2dgrafikobject*>(&object);
    if (chartObject && chartObject->Mark(2) && !chartObject->Mark(1)) {
        platform::CanvasPen pen = canvas.Pen();
        pen.colour = paler(pen.colour);
        canvas.SetPen(pen);
    }
}

void t_2dgrafik::DrawCrossHairs(Canvas& canvas, int x, int y) const {
    if (!crossHairs.IsVisible()) return;
    const platform::CanvasToolsSaver saved(canvas);
    crossHairs.ApplyTo(canvas);
    const int bottom = Position(YBottom);
    canvas.Line(Position(XLeft), bottom - y, Position(XRight), bottom - y);
    canvas.Line(Position(XLeft) + x, Position(YTop), Position(XLeft) + x, bottom);
}

void t_2dgrafik::DrawAxes(Canvas& canvas) const {
    const int xLength = xAxis.GetIntParam(t_grafikachse::Length);
    const int yLength = yAxis.GetIntParam(t_grafikachse::Length);
    if (crossX_ < 0 || crossX_ > xLength || crossY_ < 0 || crossY_ > yLength) return;
    const platform::CanvasToolsSaver saved(canvas);
    const int left = Position(XLeft), right = Position(XRight);
    const int top = Position(YTop), bottom = Position(YBottom);
    if (border.IsVisible()) {
        border.ApplyTo(canvas);
        const platform::CanvasPoint frame[5] = {
            {left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
        canvas.Polyline(frame);
    }
    int smallestLabelLeft = right;
    if (xAxis.IsVisible()) drawXAxis(canvas);
    if (yAxis.IsVisible()) drawYAxis(canvas, smallestLabelLeft);
    if (!title.empty()) {
        canvas.SetFont(CanvasFontOf(titleFont));
        const CanvasSize size = canvas.TextExtent(title);
        DrawText(canvas, TitleText, title, top - size.height - size.height / 4,
                 Position(XCentre) - size.width / 2);
    }
}

void t_2dgrafik::drawXAxis(Canvas& canvas) const {
    const t_2dgrafikachse& axis = xAxis;
    axis.ApplyTo(canvas);
    const int left = Position(XLeft), right = Position(XRight);
    const int yLength = yAxis.GetIntParam(t_grafikachse::Length);
    const int length = axis.GetIntParam(t_grafikachse::Length);
    const int arrow = axis.GetIntParam(t_grafikachse::ArrowLength);
    const int arrowHalf = axis.GetIntParam(t_grafikachse::ArrowHalfWidth);
    const int t = axis.GetIntParam(t_grafikachse::LabelledTickLength);
    const int u = axis.GetIntParam(t_grafikachse::TickLength);
    const int y0 = Position(YBottom) - crossY_ + axis.GetIntParam(t_2dgrafikachse::AxisShift);
    const bool labelsAbove = crossY_ > yLength / 2;

    canvas.Line(left, y0, right, y0);
    if (arrow > 0) {
        platform::CanvasBrush solid{true, canvas.Pen().colour};
        canvas.SetBrush(solid);
        if (arrow < crossX_) {
            const platform::CanvasPoint head[3] = {
                {left, y0}, {left + arrow, y0 - arrowHalf}, {left + arrow, y0 + arrowHalf}};
            canvas.Polygon(head);
        }
        if (crossX_ < length - arrow) {
            const platform::CanvasPoint head[3] = {
                {right, y0}, {right - arrow, y0 - arrowHalf}, {right - arrow, y0 + arrowHalf}};
            canvas.Polygon(head);
        }
    }
    // At a plot edge a tick points away from the plot only.
    auto tick = [&](int x, int half) {
        const int upper = crossY_ == 0 ? y0 : y0 - half;
        const int lower = crossY_ == yLength ? y0 : y0 + half;
        canvas.Line(x, upper, x, lower);
    };

    // Title size first: a title at position 4 keeps the labels away from its place.
    const std::string titleText = axis.Title();
    const bool vertical = axis.GetSwitch(t_grafikachse::VerticalTitleSwitch);
    CanvasSize titleSize = canvas.TextExtent(titleText);
    if (vertical) std::swap(titleSize.width, titleSize.height);
    const int titlePosition = axis.GetIntParam(t_grafikachse::TitlePosition);

    if (u > 0) {
        for (int px : minorTicks(axis))
            tick(left + px, u);
    }
    if (t > 0) {
        const double valueStep =
            axis.IsLinear() ? axis.StepValue() * axis.GetIntParam(t_grafikachse::DivisionsPerLabel)
                            : 1.0;
        const int decimals = axis.GetIntParam(t_grafikachse::LabelDecimals);
        const bool skipFirstLabel = crossX_ > t;
        int lastLabelRight = std::numeric_limits<int>::min();
        int lastLabelLeft = std::numeric_limits<int>::max();
        auto label = [&](int x, double value, bool rightwards) {
            const std::string text = labelOf(decimals, value, valueStep);
            const CanvasSize size = canvas.TextExtent(text);
            const int l = x - size.width / 2, r = l + size.width;
            if (rightwards) {
                if (l < lastLabelRight) return;
                if (titlePosition == 4 && r >= right - titleSize.width - 3) return;
            } else if (r > lastLabelLeft) {
                return;
            }
            const int yText =
                labelsAbove ? y0 - t - size.height / 4 - size.height : y0 + t + size.height / 4;
            DrawText(canvas, XLabelText, text, yText, l);
            lastLabelRight = std::max(lastLabelRight, r);
            lastLabelLeft = std::min(lastLabelLeft, l);
        };
        for (const LabelledTick& at : labelledTicks(axis, valueStep)) {
            tick(left + at.pixel, t);
            if (!(at.first && skipFirstLabel)) label(left + at.pixel, at.value, at.forwards);
        }
    }
    if (titleText.empty()) return;
    const int d = canvas.TextExtent(titleText).height;
    const bool lower = !labelsAbove;
    int x = left, y = 0;
    switch (titlePosition) {
    case 1:
        x = right - titleSize.width;
        break;
    case 2:
        x = Position(XCentre) - titleSize.width / 2;
        break;
    case 3:
        x = right + 4;
        y = y0 - titleSize.height / 2;
        break;
    case 4:
        x = right - titleSize.width;
        break;
    default:
        break;
    }
    if (titlePosition == 4)
        y = lower ? y0 + t + static_cast<int>(std::lround(0.25 * d))
                  : y0 - t - static_cast<int>(std::lround(1.25 * d));
    else if (titlePosition != 3)
        y = lower ? y0 + t + static_cast<int>(std::lround(1.5 * d))
                  : y0 - t - static_cast<int>(std::lround(2.5 * d));
    if (vertical) {
        platform::CanvasFont turned = canvas.Font();
        turned.angleDegrees = 90;
        canvas.SetFont(turned);
        y += titleSize.height;
    }
    DrawText(canvas, XTitleText, titleText, y, x);
}

void t_2dgrafik::drawYAxis(Canvas& canvas, int& smallestLabelLeft) const {
    const t_2dgrafikachse& axis = yAxis;
    axis.ApplyTo(canvas);
    const int top = Position(YTop), bottom = Position(YBottom);
    const int xLength = xAxis.GetIntParam(t_grafikachse::Length);
    const int length = axis.GetIntParam(t_grafikachse::Length);
    const int arrow = axis.GetIntParam(t_grafikachse::ArrowLength);
    const int arrowHalf = axis.GetIntParam(t_grafikachse::ArrowHalfWidth);
    const int t = axis.GetIntParam(t_grafikachse::LabelledTickLength);
    const int u = axis.GetIntParam(t_grafikachse::TickLength);
    const int x0 = Position(XLeft) + crossX_ - axis.GetIntParam(t_2dgrafikachse::AxisShift);
    const bool labelsRight = crossX_ > xLength / 2;

    canvas.Line(x0, bottom, x0, top);
    if (arrow > 0) {
        canvas.SetBrush({true, canvas.Pen().colour});
        if (arrow < crossY_) {
            const platform::CanvasPoint head[3] = {
                {x0, bottom}, {x0 - arrowHalf, bottom - arrow}, {x0 + arrowHalf, bottom - arrow}};
            canvas.Polygon(head);
        }
        if (crossY_ < length - arrow) {
            const platform::CanvasPoint head[3] = {
                {x0, top}, {x0 - arrowHalf, top + arrow}, {x0 + arrowHalf, top + arrow}};
            canvas.Polygon(head);
        }
    }
    auto tick = [&](int y, int half) {
        // At the left edge of the plot the tick points left only, at the right edge right.
        const int l = crossX_ == xLength ? x0 : x0 - half;
        const int r = crossX_ == 0 ? x0 : x0 + half;
        canvas.Line(l, y, r, y);
    };
    if (u > 0) {
        for (int py : minorTicks(axis))
            tick(bottom - py, u);
    }
    bool anyLabel = false;
    if (t > 0) {
        const double valueStep =
            axis.IsLinear() ? axis.StepValue() * axis.GetIntParam(t_grafikachse::DivisionsPerLabel)
                            : 1.0;
        const int decimals = axis.GetIntParam(t_grafikachse::LabelDecimals);
        const bool skipFirstLabel = crossY_ > t;
        int lastTop = std::numeric_limits<int>::max();
        int lastBottom = std::numeric_limits<int>::min();
        auto label = [&](int y, double value, bool upwards) {
            const std::string text = labelOf(decimals, value, valueStep);
            const CanvasSize size = canvas.TextExtent(text);
            const int yTop = y - size.height / 2, yBottom = yTop + size.height;
            if (upwards ? yBottom > lastTop : yTop < lastBottom) return;
            const int x =
                labelsRight ? x0 + t + size.height / 4 : x0 - t - size.height / 4 - size.width;
            DrawText(canvas, YLabelText, text, yTop, x);
            lastTop = std::min(lastTop, yTop);
            lastBottom = std::max(lastBottom, yBottom);
            smallestLabelLeft = std::min(smallestLabelLeft, x);
            anyLabel = true;
        };
        for (const LabelledTick& at : labelledTicks(axis, valueStep)) {
            tick(bottom - at.pixel, t);
            if (!(at.first && skipFirstLabel)) label(bottom - at.pixel, at.value, at.forwards);
        }
    }
    const std::string titleText = axis.Title();
    if (titleText.empty()) return;
    const bool vertical = axis.GetSwitch(t_grafikachse::VerticalTitleSwitch);
    CanvasSize size = canvas.TextExtent(titleText);
    if (vertical) std::swap(size.width, size.height);
    const bool xAxisHigh = crossY_ > yAxis.GetIntParam(t_grafikachse::Length) / 2;
    const int besideLabels =
        anyLabel ? smallestLabelLeft - size.width - 3 : x0 - t - size.width - 20;
    int x = besideLabels, y = top;
    switch (axis.GetIntParam(t_grafikachse::TitlePosition)) {
    case 1:
        y = bottom - size.height;
        break;
    case 2:
        y = Position(YCentre) - size.height / 2;
        break;
    case 3:
        x = x0 - size.width / 2;
        y = xAxisHigh ? bottom + static_cast<int>(std::lround(0.25 * size.height))
                      : top - static_cast<int>(std::lround(1.25 * size.height));
        break;
    case 4:
        x = x0 - t - size.width - 3;
        break;
    default:
        break;
    }
    if (vertical) {
        platform::CanvasFont turned = canvas.Font();
        turned.angleDegrees = 90;
        canvas.SetFont(turned);
        y += size.height;
    }
    DrawText(canvas, YTitleText, titleText, y, x);
}

// ---------------------------------------------------------------------------------------------

int t_2dgrafik::OptimizeAxis(int axis, double minimum, double maximum) {
    if (axis != 0 && axis != 1) return kNoData;
    if (!(minimum <= maximum) || !std::isfinite(minimum) || !std::isfinite(maximum)) return kNoData;
    if (minimum == maximum) {
        // One value, or a series of equal values: shown in the middle of a range a tenth of
        // its size to either side (±1 around 0), not refused as if there were no data.
        const double half = minimum != 0 ? std::abs(minimum) * 0.1 : 1.0;
        minimum -= half;
        maximum += half;
    }
    Axis(axis).Optimize(10, 10, maximum, minimum);
    return 0;
}

int t_2dgrafik::ScaleCommand(int mode, bool x, bool y) {
    if (mode < OptimizeScale || mode > RestoreScale) return -1;
    Ranges ranges;
    int result = mode == OptimizeScale ? 0 : 1;
    if (rangeProvider)
        result = rangeProvider(*this, mode * 256 + (x ? 1 : 0) + (y ? 2 : 0), ranges);
    if (result <= 0) return result;
    if (x) {
        if (mode == OptimizeScale && optimiser)
            result = optimiser(*this, 0, ranges.xMinimum, ranges.xMaximum);
        else if (mode != OptimizeScale)
            xAxis.ScaleHistory(mode);
        Notify(XOptimised);
    }
    if (y) {
        if (mode == OptimizeScale && optimiser)
            result = optimiser(*this, 1, ranges.yMinimum, ranges.yMaximum);
        else if (mode != OptimizeScale)
            yAxis.ScaleHistory(mode);
        Notify(YOptimised);
    }
    return result;
}

void t_2dgrafik::UseOwnRanges() {
    rangeProvider = [](t_2dgrafik& chart, int, Ranges& ranges) {
        int used = 0;
        auto widen = [&](const t_2dgrafikobject& object) {
            if (object.IsFlag(t_2dgrafikobject::NeverDrawBit) || object.Mark(2)) return;
            if (!object.IsVisible() && !object.Mark(1)) return;
            t_drawobject::Range r;
            const int n = object.Extent(r, 0);
            if (n <= 0) return;
            const double values[4] = {r.xMinimum, r.xMaximum, r.yMinimum, r.yMaximum};
            for (double v : values)
                if (!std::isfinite(v)) return; // a series holding infinities cannot set a scale
            ranges.xMinimum = std::min(ranges.xMinimum, r.xMinimum);
            ranges.xMaximum = std::max(ranges.xMaximum, r.xMaximum);
            ranges.yMinimum = std::min(ranges.yMinimum, r.yMinimum);
            ranges.yMaximum = std::max(ranges.yMaximum, r.yMaximum);
            used += n;
        };
        for (int n = 1; n <= chart.CurveCount(); ++n)
            widen(*chart.Curve(n));
        for (const t_2dgrafikobject* object : chart.Extra())
            widen(*object);
        return used > 0 ? 1 : 0;
    };
}

// ---------------------------------------------------------------------------------------------

void t_2dgrafik::Load(const t_reginifile& store, int flags) {
    BeginUpdate();
    t_2dgrafikdaten frame;
    frame.Assign(*this);
    frame.Load(store, flags);
    t_2dgrafikdaten::Assign(frame);
    if (flags != kTextsOnly) {
        const int defaultControl =
            (IsFlag(ScalingBarsBit) ? 1 : 0) | (IsFlag(KeyboardScalingBit) ? 2 : 0);
        const int control = store.ReadInteger("Skalier-Steuerung", defaultControl, 3, 0);
        SetFlag(ScalingBarsBit, (control & 1) != 0);
        SetFlag(KeyboardScalingBit, (control & 2) != 0);
        border.Load(store, "Rahmen");
        crossHairs.Load(store, "Fadenkreuz");
        const auto items = charttext::Split(store.ReadText("Grenzwerte"), ',');
        if (items.size() == 4) {
            int v[4] = {};
            bool valid = true;
            for (size_t i = 0; i < 4 && valid; ++i) {
                v[i] = ParseInteger(items[i], 0, 0, 0, &valid);
                valid = valid && v[i] >= 1 && v[i] <= 100000;
            }
            if (valid) {
                xAxis.SetIntParam(t_2dgrafikachse::LowestPixels, v[0]);
                xAxis.SetIntParam(t_2dgrafikachse::HighestPixels, v[1]);
                yAxis.SetIntParam(t_2dgrafikachse::LowestPixels, v[2]);
                yAxis.SetIntParam(t_2dgrafikachse::HighestPixels, v[3]);
            }
        }
        grid.Load(store, "Gitter");
        for (int n = 1; n <= CurveCount(); ++n)
            Curve(n)->Load(store, "Linie" + std::to_string(n));
    }
    EndUpdate();
    Notify(Loaded);
}

void t_2dgrafik::Save(t_reginifile& store, int flags) const {
    t_2dgrafikdaten::Save(store, flags);
    if (flags == kTextsOnly) return;
    store.WriteInteger("Skalier-Steuerung",
                       (IsFlag(ScalingBarsBit) ? 1 : 0) | (IsFlag(KeyboardScalingBit) ? 2 : 0));
    border.Save(store, "Rahmen");
    crossHairs.Save(store, "Fadenkreuz");
    store.WriteText("Grenzwerte",
                    std::to_string(xAxis.GetIntParam(t_2dgrafikachse::LowestPixels)) + "," +
                        std::to_string(xAxis.GetIntParam(t_2dgrafikachse::HighestPixels)) + "," +
                        std::to_string(yAxis.GetIntParam(t_2dgrafikachse::LowestPixels)) + "," +
                        std::to_string(yAxis.GetIntParam(t_2dgrafikachse::HighestPixels)));
    grid.Save(store, "Gitter");
    for (int n = 1; n <= CurveCount(); ++n)
        Curve(n)->Save(store, "Linie" + std::to_string(n));
}
