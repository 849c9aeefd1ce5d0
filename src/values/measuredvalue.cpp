/*
 * Converts a measured value to and from its text form: an optional leading '#' marks it invalid,
 * an optional two-hex-digit flags byte followed by '#' gives the whole flags byte, then the number
 * follows.
 */
#include "values/measuredvalue.h"

#include "base/numbertext.h"
#include "base/textutil.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string hexByte(std::uint8_t b) {
    return {kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string MeasuredValue::ValueToText(int decimals) const {
    const std::string number = FormatNumber(decimals, value);
    const std::uint8_t others = flags & 0xFE;
    // Flags 3 write just the number; a valid value with other flags writes them in hex, so flags 1
    // gives "01#12.5".
    if (IsValid()) return others == StoredBit ? number : hexByte(flags) + "#" + number;
    return others == 0 ? "#" + number : "#" + hexByte(flags) + "#" + number;
}

bool MeasuredValue::ValueFromText(std::string_view text) {
    std::string_view s = TrimBlanks(text);
    if (s.empty()) return false;
    if (s == "#0!") s = "#0";
    bool invalidMark = false;
    if (s.front() == '#') {
        invalidMark = true;
        s.remove_prefix(1);
        if (s.empty()) return false;
    }
    // Without a flags field, '#' gives flags 0 and no '#' gives flags 3; "#02#0" reads flags 2
    // with bit 0 cleared.
    std::uint8_t newFlags = invalidMark ? 0 : (ValidBit | StoredBit);
    const size_t hash = s.find('#');
    if (hash == 2) {
        const int high = hexValue(s[0]), low = hexValue(s[1]);
        if (high < 0 || low < 0) return false;
        newFlags = static_cast<std::uint8_t>(high * 16 + low);
        if (invalidMark) newFlags = static_cast<std::uint8_t>(newFlags & ~ValidBit);
        s.remove_prefix(3);
    } else if (hash != std::string_view::npos) {
        return false;
    }
    bool ok = false;
    const double parsed = ParseNumber(s, 0.0, &ok);
    if (!ok) return false;
    value = parsed;
    flags = newFlags;
    return true;
}
