#pragma once
#include <optional>
#include <string>
#include <string_view>

// Points in time as the measuring files keep them: days since 30 December 1899 as a double,
// the fraction being the time of day. Texts are "dd.mm.yyyy" and "hh:mm:ss".

struct CivilDateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

double EncodeDateTime(const CivilDateTime& t);
CivilDateTime DecodeDateTime(double days);
// The local date and time now.
double NowDateTime();
// Replaces the clock of NowDateTime (tests that compare files stamped with "now"); nullptr
// returns to the real clock.
void SetNowSource(double (*source)());

std::string FormatDate(double days);     // "dd.mm.yyyy"
std::string FormatTime(double days);     // "hh:mm:ss"
std::string FormatDateTime(double days); // "dd.mm.yyyy hh:mm:ss"

// "dd.mm.yyyy" (or "dd.mm.yy": 80 and above are 19yy) with a real calendar day.
std::optional<double> ParseDate(std::string_view text);
// "hh:mm:ss" (a 7-character "h:mm:ss" too), hours to 23, minutes and seconds to 59: the
// fraction of a day.
std::optional<double> ParseTime(std::string_view text);
bool IsLeapYear(int year);
