#include "settings/global2dgrafikparameter.h"

#include "base/numbertext.h"
#include "settings/reginifile.h"

#include <algorithm>
#include <vector>

namespace {

// The keys of a chart's attributes in their section.
constexpr char kLineStylesKey[] = "Messung-Linienstile";
constexpr char kLineWidthsKey[] = "Messung-Liniendicken";
constexpr char kLineColorsKey[] = "Messung-Linienfarben";
constexpr char kLinesShownKey[] = "Messung-Linienanzeige";
constexpr char kLimitsKey[] = "Messvorlagen-Grenzwerte";

constexpr std::int32_t rgb(int red, int green, int blue) {
    return blue * 65536 + green * 256 + red;
}

constexpr std::array<std::int32_t, 16> kPalette = {
    rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255)};

// Okabe–Ito: told apart with every common kind of colour blindness.
constexpr std::int32_t kSkyBlue = rgb(86, 180, 233), kOrange = rgb(230, 159, 0),
                       kBlue = rgb(0, 114, 178), kVermillion = rgb(213, 94, 0),
                       kBluishGreen = rgb(0, 158, 115), kReddishPurple = rgb(204, 121, 167),
                       kBlack = rgb(0, 0, 0);
// Pen styles of an entry.
constexpr int kSolid = 0, kDash = 1, kDot = 2, kDashDot = 3, kDashDotDot = 4;

struct DefaultLine {
    int style, width;
    std::int32_t colour;
};
// Entries 2 … 12 (see the header for their meaning).
constexpr DefaultLine kDefaultLines[] = {
    {kSolid, 1, kSkyBlue},       // 2 readings, positive direction
    {kSolid, 1, kOrange},        // 3 readings, negative direction
    {kSolid, 2, kBlue},          // 4 mean, positive direction
    {kSolid, 2, kVermillion},    // 5 mean, negative direction
    {kSolid, 2, kBlack},         // 6 mean of both directions
    {kDash, 1, kBlue},           // 7 ±2s band, positive direction
    {kDashDot, 1, kVermillion},  // 8 ±2s band, negative direction
    {kDot, 1, kBluishGreen},     // 9 standard deviation
    {kSolid, 2, kReddishPurple}, // 10 systematic deviation (mean of the two means)
    {kDashDotDot, 1, kBlack},    // 11 reversal
    {kDash, 1, kBluishGreen},    // 12 position scatter, repeatability
};

// The colours of entries 1 … 4 of earlier versions (palette indices), X and Y.
constexpr int kFormerColours[2][4] = {{12, 12, 11, 13}, {9, 9, 11, 13}};

} // namespace

t_grafikentry DefaultChartEntry(int group, int number) {
    t_grafikentry entry;
    if (number >= 2 && number <= 12) {
        const DefaultLine& line = kDefaultLines[number - 2];
        entry.lineStyle = line.style;
        entry.lineWidth = line.width;
        entry.color = line.colour;
    } else if (number == 1) {
        entry.color = PaletteColor(kFormerColours[group == 1 ? 1 : 0][0]);
    }
    return entry;
}

void ApplyDefaultChartLines(t_global2dgrafikparameter& parameters, int group) {
    for (int number = 1; number <= parameters.UsedCount(); ++number) {
        t_grafikentry& entry = *parameters.Entry(number);
        const t_grafikentry line = DefaultChartEntry(group, number);
        entry.lineStyle = line.lineStyle;
        entry.lineWidth = line.lineWidth;
        entry.color = line.color;
    }
}

bool IsFormerDefaultLine(int number, int style, int width, std::int32_t colour) {
    if (style != 0 || width != 1) return false;
    // Black too: what a curve had where no settings styled it.
    if (colour == 0) return true;
    if (number < 1 || number > 4) return false;
    return colour == PaletteColor(kFormerColours[0][number - 1]) ||
           colour == PaletteColor(kFormerColours[1][number - 1]);
}

bool HasFormerDefaultLines(const t_global2dgrafikparameter& parameters) {
    for (int number = 1; number <= parameters.UsedCount(); ++number) {
        const t_grafikentry& entry = *parameters.Entry(number);
        if (!IsFormerDefaultLine(number, entry.lineStyle, entry.lineWidth, entry.color))
            return false;
    }
    return true;
}

std::int32_t PaletteColor(int index) {
    return index >= 0 && index < 16 ? kPalette[static_cast<size_t>(index)] : 0;
}

t_global2dgrafikparameter::t_global2dgrafikparameter(int usedCount)
    : usedCount_(std::clamp(usedCount, 1, kMaxEntries)) {
    const int firstColors[] = {14, 0, 11, 10};
    for (int i = 0; i < 4; ++i)
        entries_[static_cast<size_t>(i)].color = PaletteColor(firstColors[i]);
}

const t_grafikentry* t_global2dgrafikparameter::Entry(int number) const {
    return number >= 1 && number <= usedCount_ ? &entries_[static_cast<size_t>(number - 1)]
                                               : nullptr;
}

t_grafikentry* t_global2dgrafikparameter::Entry(int number) {
    return number >= 1 && number <= usedCount_ ? &entries_[static_cast<size_t>(number - 1)]
                                               : nullptr;
}

void t_global2dgrafikparameter::Load(int kind, std::string_view file, std::string_view section) {
    const t_reginifile store(kind, section, file);
    const size_t n = static_cast<size_t>(usedCount_);
    std::vector<std::int32_t> styles(n), widths(n), colors(n), shown(n);
    for (size_t i = 0; i < n; ++i) {
        styles[i] = entries_[i].lineStyle;
        widths[i] = entries_[i].lineWidth;
        colors[i] = entries_[i].color;
        shown[i] = entries_[i].shown ? 1 : 0;
    }
    store.ReadIntegerList(kLineStylesKey, usedCount_, styles);
    store.ReadIntegerList(kLineWidthsKey, usedCount_, widths);
    store.ReadIntegerList(kLineColorsKey, usedCount_, colors);
    store.ReadIntegerList(kLinesShownKey, usedCount_, shown);
    for (size_t i = 0; i < n; ++i) {
        entries_[i].lineStyle = styles[i];
        entries_[i].lineWidth = widths[i];
        entries_[i].color = colors[i];
        entries_[i].shown = shown[i] != 0;
    }
    std::array<double, 2> limits = this->limits;
    if (store.ReadRealList(kLimitsKey, 2, limits) == 2 && limits[1] >= 1 && limits[1] <= limits[0])
        this->limits = limits;
}

bool t_global2dgrafikparameter::Save(int kind, std::string_view file,
                                     std::string_view section) const {
    t_reginifile store(kind, section, file);
    const size_t n = static_cast<size_t>(usedCount_);
    std::vector<std::int32_t> styles(n), widths(n), colors(n);
    std::vector<std::uint8_t> shown(n);
    for (size_t i = 0; i < n; ++i) {
        styles[i] = entries_[i].lineStyle;
        widths[i] = entries_[i].lineWidth;
        colors[i] = entries_[i].color;
        shown[i] = entries_[i].shown ? 1 : 0;
    }
    store.WriteIntegerList(kLineStylesKey, usedCount_, false, styles);
    store.WriteIntegerList(kLineWidthsKey, usedCount_, false, widths);
    store.WriteIntegerList(kLineColorsKey, usedCount_, true, colors);
    store.WriteBoolList(kLinesShownKey, usedCount_, std::span<const std::uint8_t>(shown));
    store.WriteRealList(kLimitsKey, 2, limits, kAutomaticDecimals);
    return store.Flush();
}
