#include "base/datetime.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, DaysSince1899AndTexts) {
    EXPECT_EQ(EncodeDateTime({1899, 12, 30, 0, 0, 0}), 0.0);
    EXPECT_EQ(EncodeDateTime({1900, 3, 1, 0, 0, 0}), 61.0);
    const double t = EncodeDateTime({2004, 5, 24, 14, 3, 10});
    EXPECT_EQ(FormatDateTime(t), "24.05.2004 14:03:10");
    EXPECT_EQ(FormatDateTime(EncodeDateTime({2026, 12, 31, 23, 59, 59})), "31.12.2026 23:59:59");
    // A time a fraction short of midnight rounds to the next day, never to "24:00:00".
    EXPECT_EQ(FormatDateTime(EncodeDateTime({2026, 12, 31, 0, 0, 0}) + 0.9999999),
              "01.01.2027 00:00:00");
    // The calendar's ends, and the numbers of a damaged file beyond them.
    EXPECT_EQ(FormatDateTime(EncodeDateTime({1, 1, 1, 0, 0, 0})), "01.01.0001 00:00:00");
    EXPECT_EQ(FormatDateTime(EncodeDateTime({9999, 12, 31, 23, 59, 59})), "31.12.9999 23:59:59");
    for (double damaged : {4.6e56, -1e300, 2958466.0, -693594.0})
        EXPECT_EQ(FormatDateTime(damaged), "30.12.1899 00:00:00") << damaged;
}

TEST(DateTime, ParsingChecksTheCalendar) {
    const struct {
        const char* text;
        bool valid;
        const char* shown;
    } dates[] = {
        {"29.02.1900", false, ""},          {"29.02.2000", true, "29.02.2000"},
        {"01.01.85", true, "01.01.1985"},   {"01.01.79", true, "01.01.2079"},
        {"31.04.2001", false, ""},          {"30.02.2004", false, ""},
        {"31.12.2001", true, "31.12.2001"}, {"1.1.2001", false, ""},
        {"00.01.2001", false, ""},          {"01.13.2001", false, ""},
        {"aa.01.2001", false, ""},
    };
    for (const auto& d : dates) {
        const auto parsed = ParseDate(d.text);
        EXPECT_EQ(parsed.has_value(), d.valid) << d.text;
        if (parsed) {
            EXPECT_EQ(FormatDate(*parsed), d.shown);
        }
    }
    EXPECT_EQ(ParseTime("14:03:10").value_or(-1) * 86400, 14 * 3600 + 3 * 60 + 10);
    EXPECT_TRUE(ParseTime("9:03:10").has_value());
    EXPECT_FALSE(ParseTime("24:00:00").has_value());
    EXPECT_FALSE(ParseTime("12:60:00").has_value());
}

} // namespace
