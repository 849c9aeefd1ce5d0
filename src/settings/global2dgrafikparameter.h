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
