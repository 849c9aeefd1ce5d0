#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The measured value, a packed record of 9 bytes (an IEEE double and a flags byte)
// stored back to back in every array of measured values. A zero-filled cell (value 0, flags 0)
// is an empty, invalid value.

// Largest block any container of this layer allocates (65528 bytes, not 65536).
constexpr int kMaxBlockBytes = 65528;

#pragma pack(push, 1)
struct MeasuredValue {
    static constexpr std::uint8_t ValidBit = 0x01;  // bit 0: the value is present and counts
    static constexpr std::uint8_t StoredBit = 0x02; // bit 1: set by every ordinary store

    double value = 0.0;
    std::uint8_t flags = 0; // bits 2 to 7 are kept and written but not interpreted

    // value set, bits 0 and 1 set.
    void Store(double x) {
        value = x;
        flags = static_cast<std::uint8_t>(flags | ValidBit | StoredBit);
    }
    void AddTo(double x) { Store(value + x); }
    void ScaleBy(double x) { Store(value * x); }
    // Clears bit 0 only; the number stays.
    void Invalidate() { flags = static_cast<std::uint8_t>(flags & ~ValidBit); }
    void ClearStoredBit() { flags = static_cast<std::uint8_t>(flags & ~StoredBit); }

    // The number by value: a reference to the packed field may be misaligned, so code that
    // binds references (templates, test macros) takes it from here.
    double Value() const { return value; }

    bool IsValid() const { return (flags & ValidBit) != 0; }
    bool HasStoredBit() const { return (flags & StoredBit) != 0; }
    // Every bit of `required` set and every bit of `excluded` clear.
    bool Matches(std::uint8_t required, std::uint8_t excluded) const {
        return (flags & required) == required && (flags & excluded) == 0;
    }

    // Text form of the measured-value file ("." as separator): "12.5" (flags 3), "01#12.5"
    // (valid, other flags), "#0" (invalid, no other
    // bit set), "#02#0" (invalid with other bits). The number is FormatNumber(decimals, value).
    std::string ValueToText(int decimals = -1) const;
    // Reads the text form; only a successful reading changes the cell.
    bool ValueFromText(std::string_view text);
};
#pragma pack(pop)

static_assert(sizeof(MeasuredValue) == 9, "a measured value is packed at 9 bytes");
static_assert(alignof(MeasuredValue) == 1);

// Largest number of measured values in one block (7280).
constexpr int kMaxValuesPerBlock = kMaxBlockBytes / static_cast<int>(sizeof(MeasuredValue));
