#include "values/messwertreihe.h"

#include "base/datetime.h"
#include "base/numbertext.h"
#include "base/runtimeoptions.h"
#include "base/textutil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kLineEnd = "\r\n";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Two digits from text[at], at+1.
bool twoDigits(std::string_view text, size_t at, int& value) {
    if (at + 2 > text.size() || !isDigit(text[at]) || !isDigit(text[at + 1])) return false;
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

// "hh:mm:ss" at the start of text: the three numbers, minutes and seconds up to 59.
bool clockDigits(std::string_view text, int& hours) {
    int minutes = 0, seconds = 0;
    if (text.size() < 8 || text[2] != ':' || text[5] != ':') return false;
    if (!twoDigits(text, 0, hours) || !twoDigits(text, 3, minutes) || !twoDigits(text, 6, seconds))
        return false;
    return minutes <= 59 && seconds <= 59;
}

void appendInteger(std::string& out, long long value) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

// A token of a header line: not empty, and nothing in it that would split it or the line.
bool isWritableToken(std::string_view text) {
    return !text.empty() && text.find_first_of(" \t\r\n") == std::string_view::npos;
}

bool hasLineBreak(std::string_view text) {
    return text.find('\n') != std::string_view::npos;
}

// --- the number text of a measured value ---------------------------------------------------

__extension__ typedef unsigned __int128 uint128;

constexpr std::uint64_t kTenPow11 = 100000000000ULL;
constexpr std::uint64_t kFivePow11 = 48828125ULL;
// Below this magnitude the automatic-decimals text is the value rounded to 11 decimals (ties
// away from zero); from about 999.999999999995 on it switches to 14 significant digits.
constexpr double kExactLimit = 999.0;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits of n < 100.
inline char* writePair(char* p, unsigned n) {
    std::memcpy(p, kDigitPairs + 2 * n, 2);
    return p + 2;
}

// Five digits of n < 100000, leading zeros included.
inline char* writeFive(char* p, unsigned n) {
    *p++ = static_cast<char>('0' + n / 10000);
    n %= 10000;
    p = writePair(p, n / 100);
    return writePair(p, n % 100);
}

// The text of ±scaled / 10^11 with the trailing zeros of its fraction removed; scaled < 10^14.
size_t writeScaled(char* out, bool negative, std::uint64_t scaled) {
    char* p = out;
    if (negative && scaled != 0) *p++ = '-';
    // |value| < 999: at most three digits before the point.
    const unsigned whole = static_cast<unsigned>(scaled / kTenPow11);
    if (whole >= 100) {
        *p++ = static_cast<char>('0' + whole / 100);
        p = writePair(p, whole % 100);
    } else if (whole >= 10) {
        p = writePair(p, whole);
    } else {
        *p++ = static_cast<char>('0' + whole);
    }
    const std::uint64_t fraction = scaled % kTenPow11;
    if (fraction != 0) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + fraction / 10000000000ULL);
        const std::uint64_t rest = fraction % 10000000000ULL;
        p = writeFive(p, static_cast<unsigned>(rest / 100000));
        p = writeFive(p, static_cast<unsigned>(rest % 100000));
        while (p[-1] == '0')
            --p; // the fraction is not 0, so a digit other than 0 stops this
    }
    return static_cast<size_t>(p - out);
}

// FormatNumber(kAutomaticDecimals, value) for finite |value| < kExactLimit: the value rounded
// to 11 decimals, half away from zero, judged on its exact binary value. Formatting every value
// of a file through the general number text would cost several times the rest of a save.
size_t formatSmall(double value, char* out) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int exponentBits = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (exponentBits != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = exponentBits - 1075;
    }
    // Usually one multiplication decides: |value| × 10^11 < 2^47 is off the exact product by at
    // most half a unit in its last place, 2^-7, so unless it lies within 1/32 of a half its
    // rounding is that of the exact product.
    const double magnitude = std::fabs(value) * 1e11;
    std::uint64_t scaled = static_cast<std::uint64_t>(magnitude);
    const double fractionPart = magnitude - static_cast<double>(scaled);
    if (std::fabs(fractionPart - 0.5) > 1.0 / 32) {
        if (fractionPart > 0.5) ++scaled;
        return writeScaled(out, negative, scaled);
    }
    // Near a half: exactly, in integers. value = m × 2^e, so value × 10^11 = m × 5^11 × 2^(e + 11).
    // |value| < 2^10 makes the shift at least 32; m × 5^11 < 2^79, so from a shift of 80 on the
    // quotient is below one half and rounds to 0.
    const int shift = -(exponent + 11);
    scaled = 0;
    if (shift < 80) {
        const uint128 product = static_cast<uint128>(mantissa) * kFivePow11;
        scaled = static_cast<std::uint64_t>(product >> shift);
        const uint128 remainder = product - (static_cast<uint128>(scaled) << shift);
        if (remainder >= (static_cast<uint128>(1) << (shift - 1))) ++scaled;
    }
    return writeScaled(out, negative, scaled);
}

// Room for one value text: a flags prefix of at most 4 characters and a number text, which
// formatNumber keeps below kMaxNumberText.
constexpr size_t kMaxNumberText = 48;
constexpr size_t kMaxValueText = kMaxNumberText + 4;

// The automatic-decimals text of a number at p (room for kMaxNumberText); its length, or 0 when
// that text would not read back as a number.
size_t formatNumber(double value, char* p) {
    if (std::fabs(value) < kExactLimit) return formatSmall(value, p);
    const std::string text = FormatNumber(kAutomaticDecimals, value);
    bool valid = false;
    ParseNumber(text, 0.0, &valid);
    if (!valid || text.empty() || text.size() > kMaxNumberText) return 0;
    std::memcpy(p, text.data(), text.size());
    return text.size();
}

// The value text of a cell at p (room for kMaxValueText); its length, or 0 (see formatNumber).
size_t formatValue(const MeasuredValue& cell, char* p) {
    const std::uint8_t flags = cell.flags;
    const std::uint8_t others = flags & 0xFE;
    char* start = p;
    if (!cell.IsValid()) *p++ = '#';
    if (cell.IsValid() ? others != MeasuredValue::StoredBit : others != 0) {
        *p++ = kHexDigits[flags >> 4];
        *p++ = kHexDigits[flags & 0x0F];
        *p++ = '#';
    }
    const size_t number = formatNumber(cell.value, p);
    return number == 0 ? 0 : static_cast<size_t>(p - start) + number;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads a value of the forms the program writes — ("#")? (hh "#")? "-"? digits ("." digits)? —
// from p up to a blank or the end, and returns where it stopped; none when the text has another
// form (the cell is then untouched and the general reading decides). With at most 2^53 as the
// digits taken as one integer and at most 22 decimals, one division of two exact doubles gives
// the correctly rounded value, the same double the general reading produces.
const char* scanPlainValue(const char* p, const char* end, MeasuredValue& cell) {
    std::uint8_t flags = MeasuredValue::ValidBit | MeasuredValue::StoredBit;
    const bool invalidMark = p < end && *p == '#';
    if (invalidMark) {
        ++p;
        flags = 0;
    }
    if (end - p >= 3 && p[2] == '#') {
        const int high = hexValue(p[0]), low = hexValue(p[1]);
        if (high < 0 || low < 0) return nullptr;
        flags = static_cast<std::uint8_t>(high * 16 + low);
        if (invalidMark) flags = static_cast<std::uint8_t>(flags & ~MeasuredValue::ValidBit);
        p += 3;
    }
    // Without a branch: the signs of the readings follow no pattern the processor could learn.
    const bool negative = p < end && *p == '-';
    p += negative;
    std::uint64_t digits = 0;
    const char* first = p;
    while (p < end && isDigit(*p))
        digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    const long wholeDigits = p - first;
    long decimals = 0;
    if (wholeDigits == 0) return nullptr;
    if (p < end && *p == '.') {
        const char* fractionFirst = ++p;
        while (p < end && isDigit(*p))
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = p - fractionFirst;
        if (decimals == 0) return nullptr;
    }
    // 19 digits cannot overflow 64 bits.
    if (wholeDigits + decimals > 19 || decimals > 22 || digits > (std::uint64_t{1} << 53))
        return nullptr;
    if (p < end && *p != ' ') return nullptr;
    double value = static_cast<double>(digits);
    if (decimals > 0) value /= kPowersOfTen[decimals];
    cell.value = negative ? -value : value;
    cell.flags = flags;
    return p;
}

// Integer parameters (hexadecimal allowed) from one line: until `count` are read or a token is
// missing or not an integer. Returns how many were read.
int readIntegerParameters(std::string_view line, int* target, int count) {
    t_linetokens tokens(line);
    std::string_view token;
    int read = 0;
    while (read < count && tokens.Next(token) && ReadFileInteger(token, true, target[read]))
        ++read;
    return read;
}

int readRealParameters(std::string_view line, double* target, int count) {
    t_linetokens tokens(line);
    std::string_view token;
    int read = 0;
    while (read < count && tokens.Next(token)) {
        bool valid = false;
        const double value = ParseNumber(token, 0.0, &valid);
        if (!valid) break;
        target[read++] = value;
    }
    return read;
}

bool nextNonNegative(t_linetokens& tokens, bool hexAllowed, int& value) {
    std::string_view token;
    return tokens.Next(token) && ReadFileInteger(token, hexAllowed, value) && value >= 0;
}

} // namespace

// --- reading helpers -------------------------------------------------------------------------

t_textlinereader::t_textlinereader(std::string_view text) : rest_(text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const void* found = std::memchr(p, '\n', static_cast<size_t>(end - p));
        if (!found) {
            ++remaining_; // a last line without line end
            break;
        }
        ++remaining_;
        p = static_cast<const char*>(found) + 1;
    }
    total_ = remaining_;
}

bool t_textlinereader::Next(std::string_view& line) {
    line = {};
    if (remaining_ == 0) return false;
    const size_t end = rest_.find('\n');
    if (end == std::string_view::npos) {
        line = rest_;
        rest_ = {};
    } else {
        line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    --remaining_;
    return true;
}

bool t_linetokens::Next(std::string_view& token) {
    size_t start = 0;
    while (start < rest_.size() && IsBlank(rest_[start]))
        ++start;
    rest_.remove_prefix(start);
    if (rest_.empty()) return false;
    const size_t end = std::min(rest_.find(' '), rest_.size());
    token = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return true;
}

bool t_linetokens::AtEnd() const {
    return TrimBlanks(rest_).empty();
}

bool ReadFileInteger(std::string_view token, bool hexAllowed, int& value) {
    const std::string_view s = TrimBlanks(token);
    if (hexAllowed && !s.empty() && s.front() == '$') {
        if (s.size() < 2 || s.size() > 9) return false;
        std::uint32_t bits = 0;
        for (char c : s.substr(1)) {
            const int digit = hexValue(c);
            if (digit < 0) return false;
            bits = bits * 16 + static_cast<std::uint32_t>(digit);
        }
        value = static_cast<int>(bits);
        return true;
    }
    bool valid = false;
    const int parsed = ParseInteger(s, 0, 0, 0, &valid);
    if (valid) value = parsed;
    return valid;
}

bool TakeFileDate(std::string_view token, std::string& date) {
    if (!Runtime().dateCheck) {
        date.assign(token);
        return true;
    }
    if ((token.size() != 8 && token.size() != 10) || token[2] != '.' || token[5] != '.')
        return false;
    int day = 0, month = 0, year = 0;
    if (!twoDigits(token, 0, day) || !twoDigits(token, 3, month)) return false;
    for (size_t i = 6; i < token.size(); ++i) {
        if (!isDigit(token[i])) return false;
        year = year * 10 + (token[i] - '0');
    }
    if (day < 1 || day > 31 || month < 1 || month > 12) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && (day > 29 || (day == 29 && !leap))) return false;
    if (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) return false;
    if (token.size() == 8) {
        date.assign(token.substr(0, 6));
        date += year >= 80 ? "19" : "20";
        date += token.substr(6);
    } else {
        date.assign(token);
    }
    return true;
}

bool TakeFileTime(std::string_view token, std::string& time) {
    if (!Runtime().timeCheck) {
        time.assign(token);
        return true;
    }
    std::string text(token);
    if (text.size() == 7 || text.size() == 10) text.insert(0, "0");
    int hours = 0;
    if (text.size() == 8) {
        if (!clockDigits(text, hours) || hours > 23) return false;
    } else if (text.size() == 11) {
        const std::string_view suffix = std::string_view(text).substr(8);
        if (suffix != " AM" && suffix != " PM") return false;
        if (!clockDigits(text, hours)) return false;
        const int hour24 = hours - 1 + (suffix == " PM" ? 12 : 0);
        if (hour24 < 0 || hour24 > 23) return false;
    } else {
        return false;
    }
    time.assign(token);
    return true;
}

bool AppendFileValue(std::string& out, const MeasuredValue& cell) {
    char buffer[kMaxValueText];
    if (const size_t length = formatValue(cell, buffer); length > 0) {
        out.append(buffer, length);
        return true;
    }
    // Numbers beyond the quick form (1E14 and above) take the general one when it reads back.
    const std::string general = cell.ValueToText(kAutomaticDecimals);
    MeasuredValue back;
    if (!back.ValueFromText(general)) return false;
    out += general;
    return true;
}

bool ReadFileValue(std::string_view token, MeasuredValue& cell) {
    // The forms the program writes are read directly; everything else goes through the general
    // reading, which is several times slower.
    const char* end = token.data() + token.size();
    if (scanPlainValue(token.data(), end, cell) == end) return true;
    if (cell.ValueFromText(token)) return true;
    // Files edited on a machine with a decimal comma.
    if (token.find(',') == std::string_view::npos || token.find('.') != std::string_view::npos)
        return false;
    std::string withPoint(token);
    for (char& c : withPoint)
        if (c == ',') c = '.';
    return cell.ValueFromText(withPoint);
}

// --- the series ------------------------------------------------------------------------------

t_messwertreihe::t_messwertreihe(int number) {
    Reset(number, false);
}

void t_messwertreihe::Reset(int number, bool stamp) {
    Clear();
    comments.clear();
    rowLabels.clear();
    hasRowLabels = false;
    name.clear();
    flags = 0;
    seriesNumber = number;
    integerParameters_.fill(0);
    realParameters_.fill(0.0);
    if (stamp) {
        const double now = NowDateTime();
        date = FormatDate(now);
        time = FormatTime(now);
    }
}

int t_messwertreihe::IntegerParameter(int number) const {
    return number >= 1 && number <= kParameterCount ? integerParameters_[number - 1] : 0;
}

void t_messwertreihe::SetIntegerParameter(int number, int value) {
    if (number >= 1 && number <= kParameterCount) integerParameters_[number - 1] = value;
}

double t_messwertreihe::RealParameter(int number) const {
    return number >= 1 && number <= kParameterCount ? realParameters_[number - 1] : 0.0;
}

void t_messwertreihe::SetRealParameter(int number, double value) {
    if (number >= 1 && number <= kParameterCount) realParameters_[number - 1] = value;
}

bool t_messwertreihe::ReadSeries(t_textlinereader& in, int version) {
    Reset(seriesNumber, false);
    bool ok = false;
    if (version == kFileVersion3)
        ok = ReadVersion3(in);
    else if (version == kFileVersion1)
        ok = ReadVersion1(in);
    if (!ok) {
        Reset(seriesNumber, false);
        date.clear();
        time.clear();
    }
    return ok;
}

bool t_messwertreihe::ReadVersion3(t_textlinereader& in) {
    std::string_view line, token;

    in.Expect(ExpectSeriesHead);
    if (!in.Next(line)) return false;
    t_linetokens first(line);
    if (!first.Next(token) || token != "NUVB") return false;
    name.assign(TrimBlanks(first.Rest()));

    in.Expect(ExpectSeriesLine);
    if (!in.Next(line)) return false;
    t_linetokens second(line);
    int values = 0, lines = 0, number = 0, flagBits = 0;
    if (!nextNonNegative(second, false, values) || !nextNonNegative(second, false, lines) ||
        !nextNonNegative(second, false, number) || !nextNonNegative(second, true, flagBits))
        return false;
    // An array is one block; a longer line could never be held.
    if (values > kMaxValuesPerBlock) return false;
    if (!second.Next(token) || !TakeFileDate(token, date)) return false;
    if (!second.Next(token) || !TakeFileTime(token, time)) return false;
    if (!second.AtEnd()) return false;

    in.Expect(ExpectLineCounts);
    if (!in.Next(line)) return false;
    t_linetokens third(line);
    int total = 0, extra = 0;
    if (!third.Next(token) || !ReadFileInteger(token, false, total)) return false;
    if (!third.Next(token) || !ReadFileInteger(token, false, extra) || extra < 0) return false;
    if (!third.AtEnd()) return false;
    if (static_cast<long long>(lines) + extra + 3 != total) return false;
    // Both counts must be covered by the lines still there before anything is made for them.
    const size_t left = in.Remaining();
    if (static_cast<size_t>(extra) > left ||
        static_cast<size_t>(lines) > left - static_cast<size_t>(extra)) {
        in.Expect(static_cast<size_t>(extra) > left ? ExpectCommentLine : ExpectDataLine);
        in.EndsEarly();
        return false;
    }

    comments.reserve(static_cast<size_t>(extra));
    for (int i = 0; i < extra; ++i) {
        in.Next(line);
        comments.emplace_back(line);
    }
    if (extra >= 1) readIntegerParameters(comments[0], integerParameters_.data(), kParameterCount);
    if (extra >= 2) readRealParameters(comments[1], realParameters_.data(), kParameterCount);
    comments.erase(comments.begin(), comments.begin() + std::min(extra, 2));

    seriesNumber = number;
    flags = static_cast<std::uint32_t>(flagBits);
    SetValuesPerArray(values);
    return ReadDataLines(in, lines);
}

bool t_messwertreihe::ReadVersion1(t_textlinereader& in) {
    std::string_view line, token;

    in.Expect(ExpectSeriesLineVersion1);
    if (!in.Next(line)) return false;
    t_linetokens first(line);
    int values = 0, lines = 0, number = 0, flagBits = 0, labels = 0, trailing = 0;
    if (!nextNonNegative(first, false, values) || !nextNonNegative(first, false, lines) ||
        !nextNonNegative(first, false, number) || !nextNonNegative(first, true, flagBits))
        return false;
    if (!first.Next(token) || !ReadFileInteger(token, false, labels)) return false;
    if (!nextNonNegative(first, false, trailing)) return false;
    if (values > kMaxValuesPerBlock) return false;
    if (!first.Next(token) || !TakeFileDate(token, date)) return false;
    if (!first.Next(token) || !TakeFileTime(token, time)) return false;

    // Parameters 1 to 10, and 11 and 12 when the line goes on; nothing after.
    in.Expect(ExpectIntegerParameters);
    if (!in.Next(line)) return false;
    t_linetokens integers(line);
    for (int i = 0; i < 12; ++i) {
        if (i == 10 && integers.AtEnd()) break;
        if (!integers.Next(token) || !ReadFileInteger(token, true, integerParameters_[i]))
            return false;
    }
    if (!integers.AtEnd()) return false;

    in.Expect(ExpectRealParameters);
    if (!in.Next(line)) return false;
    t_linetokens reals(line);
    for (int i = 0; i < 12; ++i) {
        if (i == 10 && reals.AtEnd()) break;
        bool valid = false;
        if (!reals.Next(token)) return false;
        realParameters_[i] = ParseNumber(token, 0.0, &valid);
        if (!valid) return false;
    }
    if (!reals.AtEnd()) return false;

    hasRowLabels = labels != 0;
    if (hasRowLabels) {
        in.Expect(ExpectRowLabel);
        if (static_cast<size_t>(values) > in.Remaining()) {
            in.EndsEarly();
            return false;
        }
        rowLabels.reserve(static_cast<size_t>(values));
        for (int i = 0; i < values; ++i) {
            in.Next(line);
            t_linetokens parts(line);
            t_rowlabel label;
            std::string_view text, unit;
            if (!parts.Next(text) || text.size() > 8) return false;
            if (!parts.Next(unit) || unit.size() > 6) return false;
            if (!parts.Next(token) || !ReadFileInteger(token, false, label.number)) return false;
            label.label.assign(text);
            label.unit.assign(unit);
            rowLabels.push_back(std::move(label));
        }
    }

    seriesNumber = number;
    flags = static_cast<std::uint32_t>(flagBits);
    SetValuesPerArray(values);
    if (!ReadDataLines(in, lines)) return false;

    in.Expect(ExpectCommentLine);
    if (static_cast<size_t>(trailing) > in.Remaining()) {
        in.EndsEarly();
        return false;
    }
    comments.reserve(static_cast<size_t>(trailing));
    for (int i = 0; i < trailing; ++i) {
        in.Next(line);
        comments.emplace_back(line);
    }
    return true;
}

bool t_messwertreihe::ReadDataLines(t_textlinereader& in, int lines) {
    in.Expect(ExpectDataLine);
    if (static_cast<size_t>(lines) > in.Remaining()) {
        in.EndsEarly();
        return false;
    }
    const int values = ValuesPerArray();
    const size_t bytes = static_cast<size_t>(values) * sizeof(MeasuredValue);
    std::vector<t_block> arrays;
    arrays.reserve(static_cast<size_t>(lines));
    std::string_view line;
    for (int i = 0; i < lines; ++i) {
        in.Next(line);
        t_block array(bytes);
        MeasuredValue* cells = AsValues(array.data());
        // Values are separated by exactly one blank: a value runs to the next blank or the
        // end of the line, so a second blank makes an empty value, which does not read.
        const char* const lineEnd = line.data() + line.size();
        const char* p = line.data();
        for (int k = 0; k < values; ++k) {
            if (k > 0) {
                if (p == lineEnd) return false;
                ++p; // the one blank
            }
            const char* stop = scanPlainValue(p, lineEnd, cells[k]);
            if (!stop) {
                stop =
                    static_cast<const char*>(std::memchr(p, ' ', static_cast<size_t>(lineEnd - p)));
                if (!stop) stop = lineEnd;
                if (!ReadFileValue(std::string_view(p, static_cast<size_t>(stop - p)), cells[k]))
                    return false;
            }
            p = stop;
        }
        if (!TrimBlanks(std::string_view(p, static_cast<size_t>(lineEnd - p))).empty())
            return false;
        arrays.push_back(std::move(array));
    }
    return ReplaceAll(std::move(arrays), values);
}

bool t_messwertreihe::WriteSeries(std::string& out, int version) const {
    if (version != kFileVersion3) return false;
    const int values = ValuesPerArray();
    const int lines = Count();
    const long long total =
        static_cast<long long>(lines) + static_cast<long long>(comments.size()) + 5;
    if (values > kMaxValuesPerBlock || seriesNumber < 0 || (flags >> 31) != 0 ||
        total > std::numeric_limits<int>::max())
        return false;
    if (!isWritableToken(date) || !isWritableToken(time) || hasLineBreak(name)) return false;
    std::string checked;
    if (!TakeFileDate(date, checked) || !TakeFileTime(time, checked)) return false;
    for (const std::string& comment : comments)
        if (hasLineBreak(comment)) return false;

    const size_t before = out.size();
    out.reserve(before + 256 + static_cast<size_t>(lines) * (static_cast<size_t>(values) * 12 + 2));
    out += "NUVB ";
    out += TrimBlanks(name);
    out += kLineEnd;

    appendInteger(out, values);
    out += ' ';
    appendInteger(out, lines);
    out += ' ';
    appendInteger(out, seriesNumber);
    out += ' ';
    appendInteger(out, flags);
    out += ' ';
    out += date;
    out += ' ';
    out += time;
    out += kLineEnd;

    appendInteger(out, total);
    out += ' ';
    appendInteger(out, static_cast<long long>(comments.size()) + 2);
    out += kLineEnd;

    // Parameters up to the highest one that is not 0, separated by one blank.
    int last = kParameterCount;
    while (last > 0 && integerParameters_[static_cast<size_t>(last - 1)] == 0)
        --last;
    for (int i = 0; i < last; ++i) {
        if (i > 0) out += ' ';
        appendInteger(out, integerParameters_[static_cast<size_t>(i)]);
    }
    out += kLineEnd;
    last = kParameterCount;
    while (last > 0 && realParameters_[static_cast<size_t>(last - 1)] == 0.0)
        --last;
    for (int i = 0; i < last; ++i) {
        if (i > 0) out += ' ';
        char number[kMaxNumberText];
        const size_t length = formatNumber(realParameters_[static_cast<size_t>(i)], number);
        if (length == 0) {
            out.resize(before);
            return false;
        }
        out.append(number, length);
    }
    out += kLineEnd;

    for (const std::string& comment : comments) {
        out += comment;
        out += kLineEnd;
    }

    // Each line is made in a buffer of its largest possible size and appended at once.
    const MeasuredValue empty{};
    std::vector<char> buffer(static_cast<size_t>(values) * (kMaxValueText + 1) + kLineEnd.size());
    for (int i = 0; i < lines; ++i) {
        const MeasuredValue* cells = Item(i);
        char* p = buffer.data();
        for (int k = 0; k < values; ++k) {
            if (k > 0) *p++ = ' ';
            const size_t length = formatValue(cells ? cells[k] : empty, p);
            if (length == 0) {
                out.resize(before);
                return false;
            }
            p += length;
        }
        std::memcpy(p, kLineEnd.data(), kLineEnd.size());
        p += kLineEnd.size();
        out.append(buffer.data(), static_cast<size_t>(p - buffer.data()));
    }
    return true;
}
