#include "platform/fake/recordingcanvas.h"
#include "report/captionmarkup.h"

#include <gtest/gtest.h>

namespace {

using platform::fake::RecordingCanvas;
using Op = RecordingCanvas::Op;

TEST(CaptionMarkup, RunsTakeFontLevelBarsAndMoves) {
    struct Expect {
        std::string text;
        bool symbol;
        CaptionRun::Level level;
        int bars;
        int moveTo;
    };
    struct Case {
        const char* caption;
        std::vector<Expect> runs;
    };
    const Case cases[] = {
        {"P\\sS min\\x\\t044= 1.234 ''",
         {{"P", false, CaptionRun::Normal, 0, -1},
          {"S min", false, CaptionRun::Subscript, 0, -1},
          {"", false, CaptionRun::Normal, 0, 44},
          {"= 1.234 ''", false, CaptionRun::Normal, 0, -1}}},
        {"\\\\S", {{"\\S", false, CaptionRun::Normal, 0, -1}}}, // a doubled backslash
        {"plain", {{"plain", false, CaptionRun::Normal, 0, -1}}},
        {"\\mx\\X \\2\xAD", // bar, then the arrow in the symbol font
         {{"x", false, CaptionRun::Normal, 1, -1},
          {" ", false, CaptionRun::Normal, 0, -1},
          {"\xAD", true, CaptionRun::Normal, 0, -1}}},
        {"a\\T4b", {{"a\\T4b", false, CaptionRun::Normal, 0, -1}}}, // \T without 3 digits
        {"\\N\\Hx\\1\\q\\",
         {{"x", false, CaptionRun::Superscript, 2, -1},
          {"\\q\\", false, CaptionRun::Superscript, 2, -1}}},
    };
    for (const Case& c : cases) {
        const auto runs = ParseCaption(c.caption);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.caption;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.caption << " run " << i;
            EXPECT_EQ(runs[i].symbolFont, c.runs[i].symbol) << c.caption << " run " << i;
            EXPECT_EQ(runs[i].level, c.runs[i].level) << c.caption << " run " << i;
            EXPECT_EQ(runs[i].bars, c.runs[i].bars) << c.caption << " run " << i;
            EXPECT_EQ(runs[i].moveTo, c.runs[i].moveTo) << c.caption << " run " << i;
        }
    }
}

TEST(CaptionMarkup, SubscriptsAreLowerAndSmallerAndTabsMoveFromTheLeftEdge) {
    RecordingCanvas canvas;
    const CaptionFonts fonts;
    const auto box = DrawCaption(canvas, fonts, "P\\sS min\\x\\t044= 1.234 ''", 10, 20, 0);
    const auto& calls = canvas.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].points[0], (platform::CanvasPoint{10, 20}));
    EXPECT_GT(calls[1].points[0].y, 20);                   // lowered
    EXPECT_LT(calls[1].font.points, calls[0].font.points); // smaller
    EXPECT_EQ(calls[2].points[0].x, 54);                   // 44 from the left edge
    EXPECT_EQ(calls[2].text, "= 1.234 ''");
    EXPECT_EQ(box.height, 2 * canvas.TextExtent("X").height);

    canvas.Clear();
    DrawCaption(canvas, fonts, "\\mR\\x", 0, 0, 3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].op, Op::Line);
    EXPECT_EQ(calls[1].points[0].y, 3);
    EXPECT_EQ(calls[1].points[1].x, canvas.TextExtent("R").width);

    canvas.Clear();
    DrawCaption(canvas, fonts, "\\mR", 0, 0, 3, false); // measuring draws nothing
    EXPECT_TRUE(calls.empty());
}

TEST(CaptionMarkup, PlacementInTheLabel) {
    const platform::CanvasSize label{100, 40}, box{60, 20};
    EXPECT_EQ(PlaceCaption(label, box, 0, 0, 0, 8), (platform::CanvasPoint{0, -3 + 5}));
    EXPECT_EQ(PlaceCaption(label, box, 1, 1, 0, 8), (platform::CanvasPoint{40, 10 + 5}));
    EXPECT_EQ(PlaceCaption(label, box, 2, 2, 2, 8), (platform::CanvasPoint{20, 22 + 5}));
    EXPECT_EQ(PlaceCaption(label, box, 0, 0, -1, 8), (platform::CanvasPoint{0, 5}));
}

} // namespace
