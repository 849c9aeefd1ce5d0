#include "base/messagetable.h"
#include "base/messagetext.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(LoadText, ItemsOfATextList) {
    struct Case {
        int number, item;
        const char* text;
    } cases[] = {
        {101, 0, "Start;Stop"},
        {101, 1, "Start"},
        {101, 2, "Stop"},
        {101, 3, ""},
        {144, 9, "DA 400"},
        {144, 1, "ELCOMAT"},
        {144, 5, ""},
        {144, 10, ""},
        {146, 3, "Data import from clipboard"},
        {7217, 0, "No activity"},
        {1, 0, ""}, // a number without text
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadText(c.number, c.item), c.text) << c.number << "/" << c.item;
    for (int item = 2; item <= 8; ++item)
        EXPECT_EQ(LoadText(144, item), "") << item;
}

TEST(LoadText, EscapesBecomeCharacters) {
    // 7470 carries "\n" in the table.
    EXPECT_NE(LoadText(7470).find(".\r\nPlease"), std::string::npos);
    // Escapes are processed by the same routine that FormatString output is built from:
    // exercise the rules on a table text with a degree sign written as "\176".
    bool foundEscapedByte = false;
    for (int n = 100; n < 10000 && !foundEscapedByte; ++n)
        foundEscapedByte = LoadText(n).find('\xB0') != std::string::npos;
    EXPECT_TRUE(foundEscapedByte) << "no text shows the degree sign";
}

TEST(MessageTable, IsSortedUniqueAndShort) {
    int previous = 0, count = 0;
    for (int n = 0; n < 65536; ++n) {
        const auto raw = MessageTableLookup(n);
        if (raw.empty()) continue;
        EXPECT_GT(n, previous);
        EXPECT_LE(raw.size(), 1023u) << n;
        previous = n;
        ++count;
    }
    EXPECT_GT(count, 100);
}

TEST(FormatString, PlaceholdersAndSafety) {
    EXPECT_EQ(FormatString("%s-files (%s)", {"ASC", "*.ASC"}), "ASC-files (*.ASC)");
    EXPECT_EQ(FormatString("%d of %5.2f%%", {3, 1.5}), "3 of  1.50%");
    EXPECT_EQ(FormatString("%03d|%-4s|%x", {7, "ab", 255}), "007|ab  |ff");
    EXPECT_EQ(FormatString("%s and %s and %d", {"one"}), "one and  and 0"); // missing values
    EXPECT_EQ(FormatString("%d", {"text"}), "0");                           // wrong kind
    EXPECT_EQ(FormatString("%s", {42}), "42");
    EXPECT_EQ(FormatString("100%", {}), "100%");
    EXPECT_EQ(FormatText(7216, LoadText(7218)), "Status:   Program-initialization... ");
}

TEST(FormatString, RealsKeepThePointUnderACommaLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") || *std::localeconv()->decimal_point != ',')
        FAIL() << "de_DE.UTF-8 with a decimal comma is needed (scripts/setup generates it)";
    EXPECT_EQ(FormatString("%.1f/sec", {12.25}), "12.2/sec");
    EXPECT_EQ(FormatString("%g", {0.5}), "0.5");
    std::setlocale(LC_ALL, "C");
}

TEST(CommonWord, CodesPrefixAndSuffix) {
    struct Case {
        int code;
        const char* prefix;
        const char* suffix;
        const char* word;
    } cases[] = {
        {21, "", "", "Information"},
        {23, "", "", "Warning"},
        {24, "", "", "Error"},
        {26, "", "", "Please confirm"},
        {51, "&", "", "&File"},
        {54, "", "", "Save"},
        {61, "", "", "Protocol"},
        {1, "", "", "Ok"},
        {8, "", "", "Close"},
        {11, "", "", "Yes"},
        {25, "", "...", "Please wait..."},
        {97, " ", ":", " Mark all:"},
        {20, "", "", ""},
        {100, "", "", ""},
        {0, "x", "y", ""},
        {-5, "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonWord(c.code, c.prefix, c.suffix), c.word) << c.code;
}

TEST(FileFilter, FixedKindsAndBuiltFilter) {
    EXPECT_EQ(FileFilter(1), "Measured value files (*.ASC)|*.ASC|All files (*.*)|*.*");
    EXPECT_EQ(FileFilter(8),
              "Executable files (*.EXE, *.COM, *.BAT)|*.EXE;*.COM;*.BAT|All files (*.*)|*.*");
    EXPECT_EQ(FileFilter(0, "Polygon files", "*.POL"),
              "Polygon files (*.POL)|*.POL|All files (*.*)|*.*");
    EXPECT_EQ(FileFilter(9), "");
}

} // namespace
