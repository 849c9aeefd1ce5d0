#include "records/printparam.h"
#include "settings/reginifile.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

namespace {

constexpr int kIni = 10;

TEST(PrintLayout, PrintableAreaInBothUnits) {
    struct Case {
        const char* what;
        int unit;
        double left, top, right, bottom;
        PrinterPage page;
        PrintRect area;
    };
    const Case cases[] = {
        // 600 dpi: 23.6 dots per millimetre count as 24, so 10 mm are 240 dots.
        {"millimetres, portrait A4 at 600 dpi",
         1,
         10,
         5,
         0,
         5,
         {4960, 7016, 600, 600},
         {240, 120, 4720, 7016 - 120 - 120}},
        {"millimetres, landscape",
         1,
         10,
         5,
         0,
         5,
         {7016, 4960, 600, 600},
         {240, 120, 7016 - 240, 4960 - 240}},
        // 300 dpi: 11.8 → 12 dots per millimetre; 300 × 200 dpi: 8 dots vertically.
        {"millimetres, unequal resolutions",
         1,
         25,
         20,
         20,
         20,
         {2480, 2339, 300, 200},
         {300, 160, 2480 - 300 - 240, 2339 - 160 - 160}},
        // Fractions of the page; 0.5 dots round to the even neighbour.
        {"fractions, the defaults",
         0,
         0.12,
         0.04,
         0.04,
         0.04,
         {1000, 2000, 0, 0},
         {120, 80, 840, 1840}},
        {"fractions, halves to even", 0, 0.3125, 0.4375, 0, 0, {8, 8, 0, 0}, {2, 4, 6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t_printparam layout(c.unit);
        layout.left = c.left;
        layout.top = c.top;
        layout.right = c.right;
        layout.bottom = c.bottom;
        EXPECT_EQ(layout.PrintArea(c.page), c.area);
    }
    const t_printparam fractions(t_printparam::Fractions);
    EXPECT_DOUBLE_EQ(fractions.PrintableSize(t_printparam::PrintableWidth), 0.84);
    EXPECT_DOUBLE_EQ(fractions.PrintableSize(t_printparam::PrintableHeight), 0.92);
}

TEST(PrintLayout, FitKeepsTheAspectRatioAndCentresInTheFreeDirection) {
    struct Case {
        int w, h, aw, ah;
        bool centre;
        int x, y, width, height;
    };
    const Case cases[] = {
        {400, 300, 1000, 1000, false, 0, 0, 1000, 750}, // the area is relatively narrower
        {400, 300, 1000, 1000, true, 0, 125, 1000, 750},
        {300, 400, 1000, 1000, true, 125, 0, 750, 1000}, // relatively wider
        {3, 2, 1000, 1001, true, 0, 167, 1000, 667},     // 666.67 rounds to 667…
        {3, 2, 1001, 1001, true, 0, 167, 1001, 667},     // …667.33 to 667
        {2, 3, 1001, 1000, true, 167, 0, 667, 1000},     // free 334: x + 167
        {1000, 3, 1001, 1000, true, 0, 498, 1001, 3},    // (1000 - 3) / 2 truncated
        {400, 300, 800, 600, true, 0, 0, 800, 600},      // same ratio: width fills
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.aw << "x" << c.ah);
        int x = 0, y = 0, width = 0, height = 0;
        FitToArea(c.w, c.h, c.aw, c.ah, c.centre, x, y, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // Placed on the page: the fitted picture starts where the printable area starts.
    t_printparam layout;
    layout.left = 10;
    layout.top = 5;
    layout.right = 0;
    layout.bottom = 5;
    layout.centre = true;
    EXPECT_EQ(PlaceOnPage(layout, {4960, 7016, 600, 600}, 400, 300),
              (PrintRect{240, 120 + (6776 - 3540) / 2, 4720, 3540}));
}

TEST(PrintLayout, ValuesOutsideTheirBoundsAreRefused) {
    t_printparam layout; // millimetres: 210 × 297
    EXPECT_FALSE(layout.SetPrintValue(t_printparam::LeftMargin, 250));
    EXPECT_FALSE(layout.SetPrintValue(t_printparam::TopMargin, -1));
    EXPECT_FALSE(layout.SetPrintValue(t_printparam::Magnification, 0.001));
    EXPECT_FALSE(layout.SetPrintValue(t_printparam::PageWidth, 0));
    EXPECT_FALSE(layout.SetPrintValue(7, 1));
    EXPECT_EQ(layout.left, 25);
    EXPECT_EQ(layout.top, 20);
    EXPECT_EQ(layout.magnification, 1);
    EXPECT_TRUE(layout.SetPrintValue(t_printparam::BottomMargin, 297));
    EXPECT_TRUE(layout.SetPrintValue(t_printparam::RightMargin, 0));
    EXPECT_EQ(layout.bottom, 297);
    EXPECT_EQ(layout.right, 0);
}

TEST(PrintLayout, SettingsRoundTripAndClampToThePage) {
    TestFolder folder;
    const std::string ini = folder.File("kiv.INI");
    t_printparam written;
    written.orientation = t_printparam::Landscape;
    written.left = 12.34;
    written.magnification = 1.5;
    written.centre = true;
    ASSERT_TRUE(written.SavePrintSettings(kIni, ini, PrintSettingsSection()));
    const std::string file = ReadBytes(ini);
    EXPECT_NE(file.find("[Main\\Druck]"), std::string::npos) << file;
    EXPECT_NE(file.find("MarginLeft=12.3\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Vergroesserung=1.50"), std::string::npos) << file;

    t_printparam read;
    read.LoadPrintSettings(kIni, ini, PrintSettingsSection());
    EXPECT_EQ(read.orientation, t_printparam::Landscape);
    EXPECT_DOUBLE_EQ(read.left, 12.3);
    EXPECT_DOUBLE_EQ(read.top, 20);
    EXPECT_DOUBLE_EQ(read.magnification, 1.5);
    EXPECT_TRUE(read.centre);

    // A margin beyond the page is clamped to it; an unreadable one keeps the current value.
    WriteBytes(ini, "[Main\\Druck]\r\nMarginLeft=300\r\nMarginTop=abc\r\nOrientierung=7\r\n");
    t_printparam clamped;
    clamped.LoadPrintSettings(kIni, ini, PrintSettingsSection());
    EXPECT_DOUBLE_EQ(clamped.left, 210);
    EXPECT_DOUBLE_EQ(clamped.top, 20);
    EXPECT_EQ(clamped.orientation, 1);
}

} // namespace
