#pragma once
#include <string>
#include <string_view>

// Number text: conversions between numbers and text that never depend on the process locale.
// Files, settings and typed input always use "." as decimal separator.

constexpr int kAutomaticDecimals = -1;
constexpr int kDefaultPrecision = 11;

// Fixed-point text with `decimals` digits after the separator (at most 14 significant
// digits). With kAutomaticDecimals: 11 decimals, then trailing zeros and a bare separator
// removed; `decimalsShown` then receives how many decimals remain.
std::string FormatNumber(int decimals, double value, int* decimalsShown = nullptr);

// FormatNumber, cut to 60 characters, padded on the left with blanks to `width`.
std::string FormatNumberWidth(int width, int decimals, double value);

// Reads a number text: blanks around it, "+" or "-", at most one "." and an exponent written
// with an upper-case "E" from -18 to 18. Invalid text gives `defaultValue` and valid = false.
double ParseNumber(std::string_view text, double defaultValue, bool* valid = nullptr);

// Optional "-", then 1 to 10 digits not above 2147483647; inside [minimum, maximum] when
// minimum < maximum.
int ParseInteger(std::string_view text, int defaultValue, int minimum = 0, int maximum = 0,
                 bool* valid = nullptr);

// Digits after the separator of a valid number text, 0 without separator, -1 when invalid.
int DecimalsOf(std::string_view text);

// direction 0: nearest (half away from zero); +1 up; -1 down. decimals < 0: unchanged.
double RoundToDecimals(int decimals, int direction, double value);
