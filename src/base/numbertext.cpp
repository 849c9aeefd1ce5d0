#include "base/numbertext.h"
#include "base/textutil.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

constexpr int kSignificantDigits = 14;
constexpr size_t kMaxWidthText = 60;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Significant digits and decimal exponent of |value|: value = 0.d1d2d3… × 10^(exponent+1)
// read as d1.d2d3… × 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal toDecimal(double value, std::optional<int> precision) {
    char buffer[64];
    const auto r = precision ? std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                             std::chars_format::scientific, *precision)
                             : std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                             std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(r.ptr - buffer));
    const size_t e = text.find('e');
    Decimal d;
    for (char c : text.substr(0, e))
        if (isDigit(c)) d.digits.push_back(c);
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    d.exponent);
    return d;
}

// Fixed-point text of a decimal with `decimals` places; digits beyond the given ones are 0.
std::string fixedText(const Decimal& d, int decimals, bool negative) {
    std::string intPart, fracPart;
    const int pointPos = d.exponent + 1; // digits before the point
    for (int i = 0; i < pointPos; ++i)
        intPart.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)]
                                                                : '0');
    if (intPart.empty()) intPart = "0";
    for (int i = 0; i < decimals; ++i) {
        const int k = pointPos + i;
        fracPart.push_back(k >= 0 && k < static_cast<int>(d.digits.size())
                               ? d.digits[static_cast<size_t>(k)]
                               : '0');
    }
    const bool allZero = intPart.find_first_not_of('0') == std::string::npos &&
                         fracPart.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !allZero) ? "-" : "";
    out += intPart;
    if (decimals > 0) out += "." + fracPart;
    return out;
}

// |value| rounded to `decimals` places from its exact binary value, ties away from zero
// (to_chars alone would round ties to even and show 2.5 as "2").
std::string roundedFixed(double magnitude, int decimals) {
    char buffer[1200];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed,
                           decimals + 1);
    std::string longer(buffer, r.ptr);
    if (longer.back() == '5') {
        // Possibly an exact tie: look at every digit of the binary value.
        r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed,
                          1100);
        const std::string_view exact(buffer, static_cast<size_t>(r.ptr - buffer));
        const size_t point = exact.find('.');
        const std::string_view rest = exact.substr(point + 1 + static_cast<size_t>(decimals));
        if (rest.front() == '5' && rest.find_first_not_of('0', 1) == std::string_view::npos) {
            std::string kept(
                exact.substr(0, point + (decimals > 0 ? 1 + static_cast<size_t>(decimals) : 0)));
            int i = static_cast<int>(kept.size()) - 1;
            for (; i >= 0; --i) {
                char& c = kept[static_cast<size_t>(i)];
                if (c == '.') continue;
                if (c == '9')
                    c = '0';
                else {
                    ++c;
                    break;
                }
            }
            if (i < 0) kept.insert(0, "1");
            return kept;
        }
    }
    r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed,
                      decimals);
    return std::string(buffer, r.ptr);
}

std::string fixedDecimals(int decimals, double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0.0) return fixedText({"0", 0}, decimals, false);
    const Decimal rounded = toDecimal(value, kSignificantDigits - 1);
    // Large numbers too are written in fixed-point notation, their digits beyond the 14th as
    // zeros: every reader of our files takes this form and none takes an exponent beyond 18.
    if (rounded.exponent >= kSignificantDigits) return fixedText(rounded, decimals, value < 0);
    const int decimalsWithinPrecision = kSignificantDigits - 1 - rounded.exponent;
    if (decimals <= decimalsWithinPrecision) {
        std::string digits = roundedFixed(std::fabs(value), decimals);
        const bool allZero = digits.find_first_not_of("0.") == std::string::npos;
        return (value < 0 && !allZero ? "-" : "") + digits;
    }
    return fixedText(rounded, decimals, value < 0);
}

// Parses the normalised form "digits[.digits]" of a number text; see ParseNumber.
struct Normalised {
    std::string text; // digits with at most one "."
    bool negative = false;
};

std::optional<Normalised> normalise(std::string_view input) {
    std::string_view s = TrimBlanks(input);
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    if (s.size() == 1 && !isDigit(s.front())) return std::nullopt;
    Normalised n;
    if (s.front() == '-') {
        n.negative = true;
        s.remove_prefix(1);
    }
    std::string mantissa(s);
    const size_t e = mantissa.find('E');
    if (e != std::string::npos) {
        if (e == 0) return std::nullopt;
        std::string_view expText = std::string_view(mantissa).substr(e + 1);
        if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
        int exponent = 0;
        const auto r = std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
        if (expText.empty() || r.ec != std::errc() || r.ptr != expText.data() + expText.size() ||
            exponent < -18 || exponent > 18)
            return std::nullopt;
        mantissa.resize(e);
        size_t point = mantissa.find('.');
        if (point == std::string::npos)
            point = mantissa.size();
        else
            mantissa.erase(point, 1);
        if (mantissa.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        long newPoint = static_cast<long>(point) + exponent;
        if (newPoint < 0) {
            mantissa.insert(0, static_cast<size_t>(-newPoint), '0');
            newPoint = 0;
        }
        if (newPoint > static_cast<long>(mantissa.size()))
            mantissa.append(static_cast<size_t>(newPoint) - mantissa.size(), '0');
        mantissa.insert(static_cast<size_t>(newPoint), ".");
    }
    if (mantissa.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    const size_t point = mantissa.find('.');
    if (point != std::string::npos && mantissa.find('.', point + 1) != std::string::npos)
        return std::nullopt;
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
    if (mantissa.empty()) mantissa = "0";
    if (mantissa.front() == '.') mantissa.insert(0, "0");
    n.text = std::move(mantissa);
    return n;
}

double roundNearest(int decimals, double value) {
    if (value == 0.0 || !std::isfinite(value)) return value;
    // Round the shortest decimal text of the value, so 1.005 rounds like the operator reads it.
    Decimal d = toDecimal(value, std::nullopt);
    const int keep = d.exponent + 1 + decimals; // significant digits that stay
    if (keep >= static_cast<int>(d.digits.size())) return value;
    if (keep < 0) return 0.0;
    std::string digits = d.digits.substr(0, static_cast<size_t>(keep));
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    int exponent = d.exponent;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
            digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++digits[static_cast<size_t>(i)];
        else {
            digits.insert(0, "1");
            ++exponent;
        }
    }
    if (digits.empty()) return 0.0;
    std::string text =
        digits + "e" + std::to_string(exponent - static_cast<int>(digits.size()) + 1);
    double result = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return value < 0 ? -result : result;
}

} // namespace

// The shortest text that reads back as `value`, when it has at most 11 decimals and 14
// significant digits. Rounding the value to 11 decimals (within 14 significant digits) and
// dropping the trailing zeros gives exactly this text then, only slower; files with hundreds
// of thousands of values are written through here.
static std::optional<std::string> shortestWithinPrecision(double value) {
    if (!std::isfinite(value) || value == 0.0) return std::nullopt;
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (r.ec != std::errc()) return std::nullopt;
    const std::string_view text(buffer, static_cast<size_t>(r.ptr - buffer));
    const size_t point = text.find('.');
    const size_t decimals = point == std::string_view::npos ? 0 : text.size() - point - 1;
    if (decimals > static_cast<size_t>(kDefaultPrecision)) return std::nullopt;
    size_t significant = 0;
    bool leading = true;
    for (char c : text) {
        if (!isDigit(c)) continue;
        if (leading && c == '0') continue;
        leading = false;
        ++significant;
    }
    if (significant > static_cast<size_t>(kSignificantDigits)) return std::nullopt;
    return std::string(text);
}

std::string FormatNumber(int decimals, double value, int* decimalsShown) {
    if (decimals >= 0) {
        if (decimalsShown) *decimalsShown = decimals;
        return fixedDecimals(decimals, value);
    }
    if (auto shortest = shortestWithinPrecision(value)) {
        if (decimalsShown) {
            const size_t p = shortest->find('.');
            *decimalsShown =
                p == std::string::npos ? 0 : static_cast<int>(shortest->size() - p - 1);
        }
        return *shortest;
    }
    std::string text = fixedDecimals(kDefaultPrecision, value);
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (decimalsShown) {
        const size_t p = text.find('.');
        *decimalsShown = p == std::string::npos ? 0 : static_cast<int>(text.size() - p - 1);
    }
    return text;
}

std::string FormatNumberWidth(int width, int decimals, double value) {
    std::string text = FormatNumber(decimals, value);
    if (text.size() > kMaxWidthText) text.resize(kMaxWidthText);
    if (width > static_cast<int>(text.size()))
        text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

double ParseNumber(std::string_view text, double defaultValue, bool* valid) {
    if (valid) *valid = false;
    const auto n = normalise(text);
    if (!n) return defaultValue;
    double value = 0.0;
    const auto r = std::from_chars(n->text.data(), n->text.data() + n->text.size(), value,
                                   std::chars_format::fixed);
    if (r.ec != std::errc() || !std::isfinite(value)) return defaultValue;
    if (valid) *valid = true;
    return n->negative ? -value : value;
}

int ParseInteger(std::string_view text, int defaultValue, int minimum, int maximum, bool* valid) {
    if (valid) *valid = false;
    std::string_view s = TrimBlanks(text);
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string_view::npos)
        return defaultValue;
    std::int64_t magnitude = 0;
    std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (magnitude > 2147483647) return defaultValue;
    const int value = static_cast<int>(negative ? -magnitude : magnitude);
    if (minimum < maximum && (value < minimum || value > maximum)) return defaultValue;
    if (valid) *valid = true;
    return value;
}

int DecimalsOf(std::string_view text) {
    const auto n = normalise(text);
    if (!n) return -1;
    const size_t point = n->text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(n->text.size() - point - 1);
}

double RoundToDecimals(int decimals, int direction, double value) {
    if (decimals < 0) return value;
    double rounded = roundNearest(decimals, value);
    const double unit = std::pow(10.0, -decimals);
    if (direction > 0 && rounded < value)
        rounded = roundNearest(decimals, rounded + unit);
    else if (direction < 0 && rounded > value)
        rounded = roundNearest(decimals, rounded - unit);
    return rounded;
}
