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

} // namespace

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
