/*
 * Tests MeasuredValue, a packed nine-byte cell of a double and a flags byte, together with its
 * text form. Store sets bits 0 and 1 and keeps the rest, Invalidate clears bit 0 and
 * ClearStoredBit clears bit 1, and IsValid follows bit 0. The text writes flags 3 as the bare
 * number, other flags with bit 0 set as two hex digits and '#' before it, and flags with bit 0
 * clear behind a leading '#', the digits left out for flags 0. Reading must restore value and
 * flags exactly or change nothing.
 */
#include "values/measuredvalue.h"

#include <gtest/gtest.h>

namespace {

// Sets the fields directly, so the flags are exactly as given rather than what Store would set.
MeasuredValue cell(double value, std::uint8_t flags) {
    MeasuredValue c;
    c.value = value;
    c.flags = flags;
    return c;
}

TEST(MeasuredValue, IsPackedAtNineBytes) {
    EXPECT_EQ(sizeof(MeasuredValue), 9u);
    MeasuredValue row[3];
    EXPECT_EQ(reinterpret_cast<char*>(&row[1]) - reinterpret_cast<char*>(&row[0]), 9);
}

TEST(MeasuredValue, StoreInvalidateAndMatches) {
    MeasuredValue c{};
    // An all-zero cell has bit 0 clear and so is not valid.
    EXPECT_FALSE(c.IsValid());
    c.flags = 0x40;
    c.Store(2.5);
    EXPECT_EQ(c.flags, 0x43); // bits 0 and 1 set, bit 6 kept
    c.AddTo(1.0);
    EXPECT_EQ(c.Value(), 3.5);
    c.ScaleBy(2.0);
    EXPECT_EQ(c.Value(), 7.0);
    c.Invalidate();
    EXPECT_EQ(c.flags, 0x42);
    EXPECT_EQ(c.Value(), 7.0); // the number stays
    EXPECT_TRUE(c.Matches(MeasuredValue::StoredBit, MeasuredValue::ValidBit));
    EXPECT_FALSE(c.Matches(MeasuredValue::ValidBit, 0));
    c.ClearStoredBit();
    EXPECT_EQ(c.flags, 0x40);
    // bit 0 set, bit 1 clear: valid
    EXPECT_TRUE(cell(1, 1).IsValid());
}

// Flags 0x83 and 0x43 have bit 0 set and take the 'HH#' form, while 0xFE and 2 take '#HH#'; a
// decimals argument of 3 pads 2.5 to 2.500.
TEST(MeasuredValue, WritesTheTextForm) {
    struct Case {
        double value;
        std::uint8_t flags;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5, 3, -1, "2.5"},
        {2.5, 2, -1, "#02#2.5"},
        {0, 0, -1, "#0"},
        {2.5, 1, -1, "01#2.5"},
        {12.5, 0x83, -1, "83#12.5"},
        {-1.25, 0xFE, -1, "#FE#-1.25"},
        {2.5, 3, 3, "2.500"},
        {7, 0, -1, "#7"},
        {0.1, 3, -1, "0.1"},
        {3, 0x43, -1, "43#3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(c.value, c.flags).ValueToText(c.decimals), c.text) << c.text;
    MeasuredValue stored{};
    stored.Store(2.5);
    EXPECT_EQ(stored.ValueToText(), "2.5");
    stored.Invalidate();
    EXPECT_EQ(stored.ValueToText(), "#02#2.5");
}

// Reading accepts surrounding blanks and tabs, lowercase hex and a '#HH#' form whose bit 0 is
// cleared, so '#03#5' gives flags 2; one or three hex digits, a trailing '#' and a decimal comma
// are refused.
TEST(MeasuredValue, ReadsTheTextForm) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        std::uint8_t flags;
    } cases[] = {
        {"12.5", true, 12.5, 3}, {"#0", true, 0, 0},       {"#0!", true, 0, 0},
        {"#02#0", true, 0, 2},   {"01#3", true, 3, 1},     {"x#3", false, 0, 0},
        {"02#5", true, 5, 2},    {"#03#5", true, 5, 2},    {"  \t-7.25 \t", true, -7.25, 3},
        {"ff#1", true, 1, 0xFF}, {"#", false, 0, 0},       {"", false, 0, 0},
        {"  ", false, 0, 0},     {"0G#1", false, 0, 0},    {"01#", false, 0, 0},
        {"1#2", false, 0, 0},    {"001#2", false, 0, 0},   {"01#2#3", false, 0, 0},
        {"abc", false, 0, 0},    {"#12.5", true, 12.5, 0}, {"1,5", false, 0, 0},
        {"#0!x", false, 0, 0},
    };
    for (const Case& c : cases) {
        MeasuredValue m = cell(99, 0x55);
        EXPECT_EQ(m.ValueFromText(c.text), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(m.Value(), c.value) << c.text;
            EXPECT_EQ(m.flags, c.flags) << c.text;
        } else {
            EXPECT_EQ(m.Value(), 99) << c.text; // a failed reading changes nothing
            EXPECT_EQ(m.flags, 0x55) << c.text;
        }
    }
}

// Each of the 256 flags bytes must survive writing and reading back for every value, 0 and 1e-6
// included.
TEST(MeasuredValue, TextFormRoundTrips) {
    const double values[] = {0, 2.5, -3.125, 1234.5678, 1e-6};
    for (double v : values)
        for (int flags = 0; flags < 256; ++flags) {
            const MeasuredValue a = cell(v, static_cast<std::uint8_t>(flags));
            MeasuredValue b{};
            ASSERT_TRUE(b.ValueFromText(a.ValueToText())) << a.ValueToText();
            EXPECT_EQ(b.Value(), v);
            EXPECT_EQ(b.flags, flags) << a.ValueToText();
        }
}

} // namespace
