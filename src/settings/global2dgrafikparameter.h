#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The drawing style of one chart curve. A colour is the integer blue × 65536 + green × 256 +
// red.
struct t_grafikentry {
    std::int32_t lineStyle = 0;
    std::int32_t lineWidth = 1;
    std::int32_t color = 0;
    bool shown = true;
    std::string caption;

    bool operator==(const t_grafikentry&) const = default;
};

// The colour of entry 0..15 of the 16-colour palette (black, navy, green, teal, maroon,
// purple, olive, silver, grey, blue, lime, aqua, red, fuchsia, yellow, white); black outside.
std::int32_t PaletteColor(int index);

// Chart parameters: numbered style entries (the used count, 1..20, is fixed at creation) and
// two limits. Entries 1..4 start with palette colours 14, 0, 11 and 10, the others black.
//
// The chart layer gives chart objects the style of an entry (ApplyEntry) and takes it back
// (StoreEntry) through Entry(); both refuse entries outside 1..UsedCount, which Entry() shows
// by returning nothing.
class t_global2dgrafikparameter {
public:
    static constexpr int kMaxEntries = 20;

    explicit t_global2dgrafikparameter(int usedCount);

    int UsedCount() const { return usedCount_; }
    const t_grafikentry* Entry(int number) const;
    t_grafikentry* Entry(int number);

    // In the owner's section: "Messung-Linienstile", "Messung-Liniendicken" (integer lists of
    // the used count), "Messung-Linienfarben" (hexadecimal list), "Messung-Linienanzeige"
    // (1 and 0), "Messvorlagen-Grenzwerte" (two numbers; taken only when the second is at
    // least 1 and not above the first). Captions are not stored.
    void Load(int kind, std::string_view file, std::string_view section);
    bool Save(int kind, std::string_view file, std::string_view section) const;

    // Limits 1 and 2 (defaults 1000 and 100).
    std::array<double, 2> limits{1000, 100};

    bool operator==(const t_global2dgrafikparameter&) const = default;

private:
    int usedCount_;
    std::array<t_grafikentry, kMaxEntries> entries_;
};

// The line entries 1 … 12 of the chart parameters of a measurement channel stand for curves of
// one meaning each: 2 and 3 the readings of either direction, 4 to 6 the means (positive,
// negative, both), 7 and 8 the ±2s bands of either direction, 9 the standard deviation, 10 the
// systematic deviation, 11 the reversal (span, backlash, band), 12 the position scatter and
// repeatability. This program draws them in a colour-blind-safe palette (Okabe–Ito) with a line
// kind per meaning — readings thin, means solid and twice as wide, bands dashed, statistics
// dotted or dash-dotted — so that no two curves of a view look alike, in colour or in grey.
// Entry 1 and entries above 12 keep the plain solid line. `group` 0 is channel X, 1 channel Y.
t_grafikentry DefaultChartEntry(int group, int number);
// Gives every entry its default line (style, width, colour); shown and caption stay.
void ApplyDefaultChartLines(t_global2dgrafikparameter& parameters, int group);
// Earlier versions started every entry as a solid line of width 1, in black but for entries 1
// to 4 (X: red, red, aqua, fuchsia; Y: blue, blue, aqua, fuchsia), and curves no settings
// styled stayed all black. A line of exactly that kind is taken for such an untouched default;
// any other style, width or colour is a choice.
bool IsFormerDefaultLine(int number, int style, int width, std::int32_t colour);
// Every entry 1 … used count holds its former default line: nobody chose these styles.
bool HasFormerDefaultLines(const t_global2dgrafikparameter& parameters);
