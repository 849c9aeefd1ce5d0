/*
 * Holds a 2-D chart's layout: two axes, pixel margins, the point where the axes cross, a title
 * with its font, and a flag word. Each setter changes axis parameters and then calls
 * UpdateMappings, which anchors each axis's value-to-pixel mapping at its cross offset.
 * ValuesToPoint adds the margins to turn axis pixels into screen pixels. Notify reaches the
 * notifier only while updateCounter_ is 0, so work inside BeginUpdate/EndUpdate sends nothing
 * until the single notice that follows it. Load and Save use the same keys, and the low three bits
 * of flags select the position and the two axes' extended forms.
 */
#include "charts/grafikdaten.h"

#include "base/numbertext.h"
#include "settings/reginifile.h"

#include <algorithm>
#include <cmath>

// UpdateMappings comes last so that both mappings reflect the lengths and the cross set before it.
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

// The guard keeps an object from copying onto itself. Assigned is sent after EndUpdate, so only
// one notice leaves this call.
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
    // Bits outside 0..31 are ignored because shifting a 32-bit value by 32 or more is undefined.
    // For example, bit 3 gives mask 8.
    if (bit < 0 || bit > 31) return;
    const std::uint32_t mask = 1u << bit;
    flags_ = value ? flags_ | mask : flags_ & ~mask;
}

// Screen y grows downwards, so the bottom is the top margin plus the length. The Y cross is
// measured up from there: top 20, length 240 and crossY 40 give 220. An unknown place gives 0.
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

// A negative argument keeps that margin. The old pair is always returned, but the notice is sent
// only when something changed.
std::pair<int, int> t_2dgrafikdaten::SetMargins(int left, int top) {
    const std::pair<int, int> old{leftMargin_, topMargin_};
    if (left >= 0) leftMargin_ = left;
    if (top >= 0) topMargin_ = top;
    if (old != std::pair<int, int>{leftMargin_, topMargin_}) Notify(MarginsChanged);
    return old;
}

// Lengths below 1 keep the current length. The pixel limits are recomputed for the new lengths
// before the mappings are rebuilt. LengthsChanged is sent even when nothing changed.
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

// Negative offsets are clamped to 0. No notice is sent.
void t_2dgrafikdaten::SetCross(int x, int y) {
    crossX_ = std::max(0, x);
    crossY_ = std::max(0, y);
    UpdateMappings();
}

void t_2dgrafikdaten::SetAxisScale(int axis, int decimals, bool setOrigin, int divisionsPerLabel,
                                   int pixelsPerDivision, double step, double origin) {
    // Axis 0 is x and 1 is y; any other number changes nothing.
    if (axis != 0 && axis != 1) return;
    t_2dgrafikachse& a = Axis(axis);
    BeginUpdate();
    a.SetScale(divisionsPerLabel, decimals, setOrigin, step, origin);
    // The unchecked index sets the value directly, and UpdatePixelLimits follows it.
    if (pixelsPerDivision > 0)
        a.SetIntParam(t_grafikachse::PixelsPerDivisionUnchecked, pixelsPerDivision);
    a.UpdatePixelLimits();
    EndUpdate();
    Notify(axis == 0 ? XScaleSet : YScaleSet);
}

void t_2dgrafikdaten::SetTexts(int which, const std::string& text) {
    // An unknown selector changes nothing and sends no notice.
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

// Without a notifier, or during an update, the notice is dropped rather than queued.
void t_2dgrafikdaten::Notify(int code, int a, int b) {
    if (notifier && updateCounter_ == 0) notifier(*this, code, a, b);
}

void t_2dgrafikdaten::UpdateMappings() {
    xAxis.UpdateMapping(crossX_);
    yAxis.UpdateMapping(crossY_);
}

// On false, px and py keep their old values. The y axis pixel counts upwards, so it is subtracted
// from the bottom: bottom 260 and iy 40 give py 220.
bool t_2dgrafikdaten::ValuesToPoint(double x, double y, int& px, int& py) const {
    int ix = 0, iy = 0;
    if (!xAxis.ValueToPixel(x, ix) || !yAxis.ValueToPixel(y, iy)) return false;
    px = Position(XLeft) + ix;
    py = Position(YBottom) - iy;
    return true;
}

bool t_2dgrafikdaten::PointInside(double x, double y) const {
    int ix = 0, iy = 0;
    // Only the inside test matters; the pixels are thrown away.
    return xAxis.ValueToPixelInside(x, ix) && yAxis.ValueToPixelInside(y, iy);
}

namespace {

const char* const kAxisKeys[2] = {"X-Achse", "Y-Achse"};
const char* const kTextKeys[2] = {"X-Text", "Y-Text"};
const char* const kTextFontKeys[2] = {"X-Textfont", "Y-Textfont"};

// A text that is stored, even empty, replaces the current one; a missing key keeps it.
void readIfStored(const t_reginifile& store, const char* key, std::string& text) {
    // This default tells a missing key apart from a stored empty text.
    constexpr char kMissing[] = "\x01missing";
    std::string value = store.ReadText(key, kMissing);
    if (value != kMissing) text = std::move(value);
}

} // namespace

// Texts are always read. An axis font is replaced only when the axis has one and the stored text
// parses.
void t_2dgrafikdaten::Load(const t_reginifile& store, int flags) {
    BeginUpdate();
    readIfStored(store, "Titel", title);
    FontFromText(titleFont, store.ReadText("Titelfont"));
    for (int axis : {0, 1}) {
        t_2dgrafikachse& a = Axis(axis);
        readIfStored(store, kTextKeys[axis], a.name);
        if (a.Font()) {
            t_font font = *a.Font();
            if (FontFromText(font, store.ReadText(kTextFontKeys[axis]))) a.SetFont(font);
        }
    }
    // Lengths start from the current values and override whatever a.Load reads, so the axis length
    // comes only from Position or stays unchanged.
    if (flags != kTextsOnly) {
        int lengths[2] = {xAxis.GetIntParam(t_grafikachse::Length),
                          yAxis.GetIntParam(t_grafikachse::Length)};
        if (flags & 1) {
            const auto items = charttext::Split(store.ReadText("Position"), ',');
            if (items.size() == 6) {
                int v[6] = {};
                bool valid = true;
                for (size_t i = 0; i < 6 && valid; ++i) {
                    v[i] = ParseInteger(items[i], 0, 0, 0, &valid);
                    // Pixels of a screen: anything negative or beyond any display is damage.
                    valid = valid && v[i] >= 0 && v[i] <= 100000;
                }
                // Either all six values are applied or none of them, and both lengths must be at
                // least 1.
                if (valid && v[4] >= 1 && v[5] >= 1) {
                    leftMargin_ = v[0];
                    topMargin_ = v[1];
                    crossX_ = v[2];
                    crossY_ = v[3];
                    lengths[0] = v[4];
                    lengths[1] = v[5];
                }
            }
        }
        for (int axis : {0, 1}) {
            t_2dgrafikachse& a = Axis(axis);
            // Flag bit 2 selects the extended form for x and bit 4 for y.
            a.persistenceMode = (flags & (axis == 0 ? 2 : 4)) ? 1 : 0;
            a.Load(store, kAxisKeys[axis]);
            a.SetIntParam(t_grafikachse::Length, lengths[axis]);
            a.UpdatePixelLimits();
        }
        UpdateMappings();
    }
    EndUpdate();
    Notify(Loaded);
}

// Mirrors Load. With kTextsOnly, only the title and the axis texts and fonts are written.
void t_2dgrafikdaten::Save(t_reginifile& store, int flags) const {
    store.WriteText("Titel", title);
    store.WriteText("Titelfont", FontToText(titleFont));
    for (int axis : {0, 1}) {
        const t_2dgrafikachse& a = Axis(axis);
        store.WriteText(kTextKeys[axis], a.name);
        if (a.Font()) store.WriteText(kTextFontKeys[axis], FontToText(*a.Font()));
    }
    if (flags == kTextsOnly) return;
    if (flags & 1) {
        const int v[6] = {leftMargin_,
                          topMargin_,
                          crossX_,
                          crossY_,
                          xAxis.GetIntParam(t_grafikachse::Length),
                          yAxis.GetIntParam(t_grafikachse::Length)};
        std::string text;
        // For example, margins 10 and 20, cross 0 and 0, and lengths 320 and 240 give
        // "10,20,0,0,320,240".
        for (int i = 0; i < 6; ++i)
            text += (i ? "," : "") + std::to_string(v[i]);
        store.WriteText("Position", text);
    }
    for (int axis : {0, 1}) {
        // The persistence mode decides the second form; a copy carries the mode of the flags.
        t_2dgrafikachse copy;
        copy.Assign(Axis(axis));
        copy.persistenceMode = (flags & (axis == 0 ? 2 : 4)) ? 1 : 0;
        copy.Save(store, kAxisKeys[axis]);
    }
}
