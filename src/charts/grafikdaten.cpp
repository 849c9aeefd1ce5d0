#include "charts/grafikdaten.h"

#include <algorithm>

t_2dgrafikdaten::t_2dgrafikdaten() {
    xAxis.SetIntParam(t_grafikachse::Length, 320);
    xAxis.SetIntParam(t_grafikachse::AutoDivisions, 16);
    xAxis.SetIntParam(t_grafikachse::TitlePosition, 1);
    yAxis.SetIntParam(t_grafikachse::Length, 240);
    yAxis.SetIntParam(t_grafikachse::AutoDivisions, 11);
    yAxis.SetIntParam(t_grafikachse::TitlePosition, 2);
    yAxis.SetSwitch(t_grafikachse::VerticalTitleSwitch, true);
    titleFont.size = 10;
    titleFont.style = t_font::Bold;
    UpdateMappings();
}

void t_2dgrafikdaten::Assign(const t_2dgrafikdaten& other) {
    if (&other == this) return;
    BeginUpdate();
    flags_ = other.flags_;
    leftMargin_ = other.leftMargin_;
    topMargin_ = other.topMargin_;
    crossX_ = other.crossX_;
    crossY_ = other.crossY_;
    xAxis.Assign(other.xAxis);
    yAxis.Assign(other.yAxis);
    title = other.title;
    titleFont = other.titleFont;
    UpdateMappings();
    EndUpdate();
    Notify(Assigned);
}

void t_2dgrafikdaten::SetFlag(int bit, bool value) {
    if (bit < 0 || bit > 31) return;
    const std::uint32_t mask = 1u << bit;
    flags_ = value ? flags_ | mask : flags_ & ~mask;
}

int t_2dgrafikdaten::Position(int place) const {
    const int xLength = xAxis.GetIntParam(t_grafikachse::Length);
    const int yLength = yAxis.GetIntParam(t_grafikachse::Length);
    switch (place) {
    case XLeft:
        return leftMargin_;
    case XRight:
        return leftMargin_ + xLength;
    case XCentre:
        return leftMargin_ + xLength / 2;
    case YTop:
        return topMargin_;
    case YBottom:
        return topMargin_ + yLength;
    case YCentre:
        return topMargin_ + yLength / 2;
    case CrossPixelX:
        return leftMargin_ + crossX_;
    case CrossPixelY:
        return topMargin_ + yLength - crossY_;
    case CrossX:
        return crossX_;
    case CrossY:
        return crossY_;
    default:
        return 0;
    }
}

std::pair<int, int> t_2dgrafikdaten::SetMargins(int left, int top) {
    const std::pair<int, int> old{leftMargin_, topMargin_};
    if (left >= 0) leftMargin_ = left;
    if (top >= 0) topMargin_ = top;
    if (old != std::pair<int, int>{leftMargin_, topMargin_}) Notify(MarginsChanged);
    return old;
}

std::pair<int, int> t_2dgrafikdaten::SetAxisLengths(int x, int y) {
    const std::pair<int, int> old{xAxis.GetIntParam(t_grafikachse::Length),
                                  yAxis.GetIntParam(t_grafikachse::Length)};
    BeginUpdate();
    if (x >= 1) xAxis.SetIntParam(t_grafikachse::Length, x);
    if (y >= 1) yAxis.SetIntParam(t_grafikachse::Length, y);
    xAxis.UpdatePixelLimits();
    yAxis.UpdatePixelLimits();
    UpdateMappings();
    EndUpdate();
    Notify(LengthsChanged);
    return old;
}

void t_2dgrafikdaten::SetCross(int x, int y) {
    crossX_ = std::max(0, x);
    crossY_ = std::max(0, y);
    UpdateMappings();
}

void t_2dgrafikdaten::SetAxisScale(int axis, int decimals, bool setOrigin, int divisionsPerLabel,
                                   int pixelsPerDivision, double step, double origin) {
    if (axis != 0 && axis != 1) return;
    t_2dgrafikachse& a = Axis(axis);
    BeginUpdate();
    a.SetScale(divisionsPerLabel, decimals, setOrigin, step, origin);
    if (pixelsPerDivision > 0)
        a.SetIntParam(t_grafikachse::PixelsPerDivisionUnchecked, pixelsPerDivision);
    a.UpdatePixelLimits();
    EndUpdate();
    Notify(axis == 0 ? XScaleSet : YScaleSet);
}

void t_2dgrafikdaten::SetTexts(int which, const std::string& text) {
    switch (which) {
    case XUnit:
        xAxis.unit = text;
        Notify(XUnitChanged);
        break;
    case YUnit:
        yAxis.unit = text;
        Notify(YUnitChanged);
        break;
    case XName:
        xAxis.name = text;
        Notify(XNameChanged);
        break;
    case YName:
        yAxis.name = text;
        Notify(YNameChanged);
        break;
    case ChartTitle:
        title = text;
        Notify(TitleChanged);
        break;
    default:
        break;
    }
}

std::string t_2dgrafikdaten::Texts(int which) const {
    switch (which) {
    case XUnit:
        return xAxis.unit;
    case YUnit:
        return yAxis.unit;
    case XName:
        return xAxis.name;
    case YName:
        return yAxis.name;
    case ChartTitle:
        return title;
    default:
        return {};
    }
}

void t_2dgrafikdaten::Notify(int code, int a, int b) {
    if (notifier && updateCounter_ == 0) notifier(*this, code, a, b);
}

void t_2dgrafikdaten::UpdateMappings() {
    xAxis.UpdateMapping(crossX_);
    yAxis.UpdateMapping(crossY_);
}

bool t_2dgrafikdaten::ValuesToPoint(double x, double y, int& px, int& py) const {
    int ix = 0, iy = 0;
    if (!xAxis.ValueToPixel(x, ix) || !yAxis.ValueToPixel(y, iy)) return false;
    px = Position(XLeft) + ix;
    py = Position(YBottom) - iy;
    return true;
}

bool t_2dgrafikdaten::PointInside(double x, double y) const {
    int ix = 0, iy = 0;
    return xAxis.ValueToPixelInside(x, ix) && yAxis.ValueToPixelInside(y, iy);
}
