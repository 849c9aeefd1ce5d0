/*
 * Tests three pieces of the program's start-up: parsing the command line, forming the program's
 * title from its name, version and system, and fitting a stored window rectangle onto a screen.
 * Each test compares results against fixed expected values, several through tables of cases.
 */
#include "app/nuvapplication.h"
#include "app/programarguments.h"
#include "app/windowplacement.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SwitchesOfEarlierInstallationsAndLinuxOptions) {
    const ProgramArguments cl = ParseProgramArguments({"/INIT", "/PW=abc", "--home", "/tmp/x"});
    EXPECT_TRUE(cl.init);
    ASSERT_TRUE(cl.password.has_value());
    EXPECT_EQ(*cl.password, "abc");
    EXPECT_EQ(cl.home, "/tmp/x");
    EXPECT_TRUE(cl.error.empty());

    EXPECT_FALSE(ParseProgramArguments({"/init"}).init); // the switch is exact
    EXPECT_FALSE(ParseProgramArguments({"/PW"}).password.has_value());
    // "/PW=" with nothing after it sets an empty password, while a bare "/PW" sets none.
    EXPECT_EQ(*ParseProgramArguments({"/PW="}).password, "");
    EXPECT_TRUE(ParseProgramArguments({"--version"}).version);
    EXPECT_TRUE(ParseProgramArguments({"--help"}).help);
    EXPECT_EQ(ParseProgramArguments({"--home=/a"}).home, "/a");
    // "--home" without a following value is reported as an error rather than left empty.
    EXPECT_FALSE(ParseProgramArguments({"--home"}).error.empty());
    EXPECT_FALSE(ParseProgramArguments({"--bogus"}).error.empty());
    const std::string mistyped = ParseProgramArguments({"-PW=Secret1"}).error;
    // The message names only the part before "=", so the typed password never reaches the error
    // text.
    EXPECT_EQ(mistyped, "unknown option -PW"); // the password is not repeated
}

TEST(Application, VersionValueAndTitleForms) {
    // The name is trimmed, and the version text is split at ";" into version "2.31" and date
    // "03/2024".
    const t_nuvapplication app(" KIV ", "2.31; 03/2024", "Debian GNU/Linux 12");
    EXPECT_EQ(app.Version(), "2.31");
    EXPECT_EQ(app.Date(), "03/2024");
    using Kind = t_nuvapplication::TitleKind;
    // Kinds 3 and 99 are not title kinds and give an empty title.
    const struct {
        int kind;
        const char* title;
    } cases[] = {
        {Kind::Name, "KIV"},
        {Kind::NameVersion, "KIV - 2.31"},
        {Kind::NameVersionSystem, "KIV - 2.31 - Debian GNU/Linux 12"},
        {Kind::Version, "2.31"},
        {Kind::Date, "03/2024"},
        {Kind::Name2, "KIV"},
        {Kind::Name2Version, "KIV - 2.31"},
        {Kind::Name2VersionSystem, "KIV - 2.31 - Debian GNU/Linux 12"},
        {3, ""},
        {99, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app.Title(c.kind), c.title) << c.kind;

    const t_nuvapplication bare("KIV", "", "");
    // An empty version drops the " - version" part, and an empty system is shown as "Unknown OS".
    EXPECT_EQ(bare.Title(Kind::NameVersion), "KIV");
    EXPECT_EQ(bare.Title(Kind::NameVersionSystem), "KIV - Unknown OS");
}

TEST(WindowPlacement, ClampsToTheScreen) {
    const QRect screen(0, 0, 1024, 768);
    const struct {
        // For example, x 900 + width 760 passes 1024, so x becomes 1024 - 760 = 264, and y becomes
        // 768 - 580 = 188.
        QRect stored, placed;
    } cases[] = {
        {{100, 50, 760, 580}, {100, 50, 760, 580}},
        {{900, 700, 760, 580}, {264, 188, 760, 580}}, // pushed back onto the screen
        {{-300, -20, 760, 580}, {0, 0, 760, 580}},
        {{10, 10, 5, 3}, {10, 10, 20, 10}},        // not smaller than 20 x 10
        {{10, 10, 3000, 2000}, {0, 0, 1024, 768}}, // not larger than the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(t_windowplacement::ClampToScreen(c.stored, screen), c.placed);
    // A second screen to the right keeps its own origin.
    EXPECT_EQ(t_windowplacement::ClampToScreen({1000, 10, 400, 300}, {1024, 0, 800, 600}),
              QRect(1024, 10, 400, 300));
}

} // namespace
