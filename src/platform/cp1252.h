#pragma once
#include <array>

namespace platform {

// The Unicode code point of a Windows-1252 byte. The code page differs from Latin-1 only in
// 0x80..0x9F; its five undefined codes map to themselves, so every byte survives a round trip.
inline char32_t Cp1252ToUnicode(unsigned char c) {
    static constexpr std::array<char16_t, 32> kHigh = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return c >= 0x80 && c <= 0x9F ? kHigh[c - 0x80] : c;
}

// The Windows-1252 byte of a code point, '?' for a character the code page does not have.
inline char UnicodeToCp1252(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    for (unsigned c = 0x80; c <= 0x9F; ++c)
        if (Cp1252ToUnicode(static_cast<unsigned char>(c)) == u) return static_cast<char>(c);
    return '?';
}

} // namespace platform
