#include "base/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

const long kEpochOffset = daysFromCivil(1899, 12, 30);

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool digits(std::string_view s, size_t from, size_t count, int& value) {
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

std::string twoDigits(int v) {
    return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
}

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

double EncodeDateTime(const CivilDateTime& t) {
    const double day = static_cast<double>(daysFromCivil(t.year, t.month, t.day) - kEpochOffset);
    return day + (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
}

CivilDateTime DecodeDateTime(double days) {
    CivilDateTime t;
    // Outside the years 1 to 9999 no file holds a true date: such a number (a damaged file)
    // shows as the epoch rather than overflowing the calendar arithmetic.
    constexpr double kFirstDay = -693593.0, kLastDay = 2958466.0;
    if (!std::isfinite(days) || days < kFirstDay || days >= kLastDay) return t;
    // Round to the second first, so 23:59:59.7 becomes the next day's 00:00:00.
    const double totalSeconds = std::round(days * 86400.0);
    long day = static_cast<long>(std::floor(totalSeconds / 86400.0));
    long seconds = static_cast<long>(totalSeconds - static_cast<double>(day) * 86400.0);
    civilFromDays(day + kEpochOffset, t.year, t.month, t.day);
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

namespace {
double (*nowSource)() = nullptr;
}

void SetNowSource(double (*source)()) {
    nowSource = source;
}

double NowDateTime() {
    if (nowSource) return nowSource();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec});
}

std::string FormatDate(double days) {
    const CivilDateTime t = DecodeDateTime(days);
    std::string year = std::to_string(t.year);
    while (year.size() < 4)
        year.insert(0, "0");
    return twoDigits(t.day) + "." + twoDigits(t.month) + "." + year;
}

std::string FormatTime(double days) {
    const CivilDateTime t = DecodeDateTime(days);
    return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

std::string FormatDateTime(double days) {
    return FormatDate(days) + " " + FormatTime(days);
}

std::optional<double> ParseDate(std::string_view s) {
    if (s.size() != 8 && s.size() != 10) return std::nullopt;
    if (s[2] != '.' || s[5] != '.') return std::nullopt;
    int day = 0, month = 0, year = 0;
    if (!digits(s, 0, 2, day) || !digits(s, 3, 2, month) || !digits(s, 6, s.size() - 6, year))
        return std::nullopt;
    if (s.size() == 8) year += year >= 80 ? 1900 : 2000;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    return EncodeDateTime({year, month, day, 0, 0, 0});
}

std::optional<double> ParseTime(std::string_view s) {
    std::string text(s);
    if (text.size() == 7) text.insert(0, "0");
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    int h = 0, m = 0, sec = 0;
    if (!digits(text, 0, 2, h) || !digits(text, 3, 2, m) || !digits(text, 6, 2, sec))
        return std::nullopt;
    if (h > 23 || m > 59 || sec > 59) return std::nullopt;
    return (h * 3600.0 + m * 60.0 + sec) / 86400.0;
}
