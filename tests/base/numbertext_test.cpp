#include "base/numbertext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

struct ParseCase {
    const char* text;
    bool valid;
    double value; // expected when valid
};

TEST(ParseNumber, FollowsTheNumberTextRules) {
    const ParseCase cases[] = {
        {"1.50", true, 1.5},
        {"1.", true, 1.0},
        {".5", true, 0.5},
        {"+7", true, 7.0},
        {"+", false, 0},
        {"-", false, 0},
        {"1,5", false, 0},
        {"2.5e3", false, 0},
        {"2.5E3", true, 2500.0},
        {"2E19", false, 0},
        {"1.5E2", true, 150.0},
        {"15E-3", true, 0.015},
        {"  -12.25\t", true, -12.25},
        {"", false, 0},
        {"   ", false, 0},
        {"E5", false, 0},
        {"1E", false, 0},
        {"1.2.3", false, 0},
        {"1E2.5", false, 0},
        {"-.5", true, -0.5},
        {"7", true, 7.0},
        {".", false, 0},
        {"12a", false, 0},
        {"1E-18", true, 1e-18},
        {"3E18", true, 3e18},
        {"--5", false, 0},
        {"0.1", true, 0.1},
        {"123456789012345678901234", true, 123456789012345678901234.0},
    };
    for (const ParseCase& c : cases) {
        bool valid = !c.valid;
        const double v = ParseNumber(c.text, -99.0, &valid);
        EXPECT_EQ(valid, c.valid) << c.text;
        if (c.valid)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -99.0) << c.text;
    }
}

TEST(ParseNumber, DecimalsOfCountsDigitsAfterTheSeparator) {
    EXPECT_EQ(DecimalsOf("1.50"), 2);
    EXPECT_EQ(DecimalsOf("12"), 0);
    EXPECT_EQ(DecimalsOf("1."), 0);
    EXPECT_EQ(DecimalsOf("1,5"), -1);
    EXPECT_EQ(DecimalsOf("15E-3"), 3);
}

TEST(ParseInteger, AcceptsOnlyTenDigitsWithinRange) {
    struct Case {
        const char* text;
        int minimum, maximum;
        bool valid;
        int value;
    } cases[] = {
        {"42", 0, 0, true, 42},
        {"-42", 0, 0, true, -42},
        {"2147483647", 0, 0, true, 2147483647},
        {"2147483648", 0, 0, false, 0},
        {"12345678901", 0, 0, false, 0},
        {"", 0, 0, false, 0},
        {"-", 0, 0, false, 0},
        {"+5", 0, 0, false, 0},
        {"1.0", 0, 0, false, 0},
        {"11", 1, 10, false, 0},
        {"10", 1, 10, true, 10},
        {"0", 1, 10, false, 0},
        {"5", 10, 1, true, 5}, // minimum not below maximum: no range check
    };
    for (const Case& c : cases) {
        bool valid = !c.valid;
        const int v = ParseInteger(c.text, -7, c.minimum, c.maximum, &valid);
        EXPECT_EQ(valid, c.valid) << c.text;
        EXPECT_EQ(v, c.valid ? c.value : -7) << c.text;
    }
}

TEST(FormatNumber, FixedAndAutomaticDecimals) {
    struct Case {
        int decimals;
        double value;
        const char* text;
        int shown;
    } cases[] = {
        {-1, 2.5, "2.5", 1},
        {-1, 3.0, "3", 0},
        {-1, 0.1, "0.1", 1},
        {-1, -0.000001, "-0.000001", 6},
        {-1, 1.0 / 3.0, "0.33333333333", 11},
        {-1, 12345.6789, "12345.6789", 4},
        {2, 1.25, "1.25", 2},
        {2, -1.005, "-1.00", 2}, // the binary value lies below 1.005
        {0, 2.5, "3", 0},        // an exact tie rounds away from zero
        {0, -0.5, "-1", 0},
        {2, 0.125, "0.13", 2},
        {1, 9.95, "9.9", 1}, // the binary value lies below 9.95
        {0, 99.5, "100", 0},
        {3, -0.0001, "0.000", 3},
        {3, 1234567.891, "1234567.891", 3},
        // beyond 14 significant digits only zeros follow
        {4, 123456789012.34567, "123456789012.3500", 4},
        {11, 0.0, "0.00000000000", 11},
        // large numbers stay in fixed-point notation
        {-1, 2.2222222222222222e39, "2222222222222200000000000000000000000000", 0},
        {2, -1e20, "-100000000000000000000.00", 2},
    };
    for (const Case& c : cases) {
        int shown = -5;
        EXPECT_EQ(FormatNumber(c.decimals, c.value, &shown), c.text) << c.value;
        EXPECT_EQ(shown, c.shown) << c.value;
    }
}

TEST(FormatNumber, EveryFiniteNumberReadsBack) {
    for (double v :
         {1e13, 99999999999999.0, 123456789012345.0, -3.5e20, 1e100, -1.7e308, 4.9e-324, 1e-12}) {
        const std::string text = FormatNumber(kAutomaticDecimals, v);
        bool valid = false;
        const double back = ParseNumber(text, 0.0, &valid);
        EXPECT_TRUE(valid) << text;
        // within the 14 significant digits the text keeps; tiny numbers read back as 0
        EXPECT_NEAR(back, std::fabs(v) < 1e-11 ? 0.0 : v, std::fabs(v) * 1e-13) << text;
    }
}

TEST(FormatNumber, WidthPadsButNeverCuts) {
    EXPECT_EQ(FormatNumberWidth(5, 2, 1.25), " 1.25");
    EXPECT_EQ(FormatNumberWidth(2, 2, 1.25), "1.25");
    EXPECT_EQ(FormatNumberWidth(0, -1, 7.0), "7");
}

TEST(RoundToDecimals, NearestUpAndDown) {
    struct Case {
        int decimals, direction;
        double value, result;
    } cases[] = {
        {1, +1, 1.21, 1.3},  {1, -1, 1.29, 1.2},        {1, 0, 1.25, 1.3},    {1, 0, -1.25, -1.3},
        {2, 0, 1.005, 1.01}, {1, +1, 1.2, 1.2},         {1, -1, -1.21, -1.3}, {0, 0, 2.5, 3.0},
        {2, 0, 9.995, 10.0}, {-1, 0, 1.23456, 1.23456}, {3, +1, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.decimals, c.direction, c.value), c.result)
            << c.decimals << " " << c.direction << " " << c.value;
}

// Files and settings must read the same on a machine whose regional settings use a comma.
TEST(NumberText, IgnoresACommaLocale) {
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') {
            found = name;
            break;
        }
    }
    ASSERT_NE(found, nullptr)
        << "no locale with a decimal comma (scripts/setup generates de_DE.UTF-8)";
    EXPECT_EQ(FormatNumber(2, 1.5), "1.50");
    EXPECT_EQ(FormatNumber(-1, 0.25), "0.25");
    bool valid = false;
    EXPECT_DOUBLE_EQ(ParseNumber("1.5", 0, &valid), 1.5);
    EXPECT_TRUE(valid);
    EXPECT_EQ(ParseNumber("1,5", -1, &valid), -1);
    EXPECT_FALSE(valid);
    std::setlocale(LC_ALL, "C");
}

} // namespace
