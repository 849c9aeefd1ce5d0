#include "platform/fake/recordingcanvas.h"
#include "report/drawcommands.h"

#include <gtest/gtest.h>

namespace {

using platform::fake::RecordingCanvas;
using Op = RecordingCanvas::Op;

struct DrawCommands : ::testing::Test {
    void Run(const std::vector<std::string>& lines) { RunDrawCommands(canvas, lines, state); }
    RecordingCanvas canvas;
    DrawCommandState state;
};

TEST(DrawCommandTokens, QuotesKeepTheirCaseAndBlanks) {
    EXPECT_EQ(TokenizeDrawCommand("lb 10 10 \"Text A\""),
              (std::vector<std::string>{"LB", "10", "10", "\"Text A\""}));
    EXPECT_TRUE(TokenizeDrawCommand("LB 1 1 \"open").empty());
    EXPECT_TRUE(TokenizeDrawCommand("LB 1 1 \"a\"b").empty());
    EXPECT_EQ(TokenizeDrawCommand(std::string(100, 'a') + std::string(60, ' ') + "b").size(), 2u);
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += "1 ";
    EXPECT_EQ(TokenizeDrawCommand(many).size(), 22u);
}

TEST_F(DrawCommands, InvalidLinesDrawNothingAndTheRestRuns) {
    Run({"L 4 %L1 764 %L1", // a placeholder left in
         "// L 0 0 1 1", "; L 0 0 1 1", "L 1 2 3", "X 1 2", "PW 9", "FP 8 BX",
         "L 1 2 3 4 S1 S2", // an option twice
         "lb 10 10 \"Text\"", "L 0 0 5 5"});
    ASSERT_EQ(canvas.Calls().size(), 2u);
    EXPECT_EQ(canvas.Calls()[0].op, Op::Text);
    EXPECT_EQ(canvas.Calls()[0].text, "Text");
    EXPECT_EQ(canvas.Calls()[1].op, Op::Line);
    EXPECT_EQ(state.pen.width, 1);
    EXPECT_EQ(state.font.style, 0);
}

TEST_F(DrawCommands, VariablesFormulasAndHexNumbers) {
    Run({"VI 1 5", "VI 10 7", "L V1 0 V1+10 V10", "PC $FF8000", "L 0 0 2*-V1 0"});
    ASSERT_EQ(canvas.Calls().size(), 2u);
    EXPECT_EQ(canvas.Calls()[0].points, (std::vector<platform::CanvasPoint>{{5, 0}, {15, 7}}));
    EXPECT_EQ(canvas.Calls()[1].pen.colour, 0xFF8000u);
    EXPECT_EQ(canvas.Calls()[1].points[1].x, -10);
}

TEST_F(DrawCommands, PenFontAlignmentAndOptionsThatHoldForOneCommand) {
    state.brush = {true, 0x00FF00};
    Run({"PS 2", "FP 12 BI", "FN \"Courier New\"", "TA 1 2", "R 10 20 0 5 W3 C255",
         "LB 50 60 \"x\"", "FP 8", "L 0 0 1 1"});
    const auto& c = canvas.Calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].op, Op::Rectangle);
    EXPECT_EQ(c[0].points, (std::vector<platform::CanvasPoint>{{0, 5}, {11, 21}})); // inclusive
    EXPECT_EQ(c[0].pen.width, 3);
    EXPECT_EQ(c[0].pen.colour, 255u);
    EXPECT_EQ(c[0].pen.style, platform::PenStyle::Dot);
    EXPECT_TRUE(c[0].brush.solid);
    EXPECT_EQ(c[1].font.points, 12);
    EXPECT_EQ(c[1].font.style, platform::CanvasFont::Bold | platform::CanvasFont::Italic);
    EXPECT_EQ(c[1].font.name, "Courier New");
    EXPECT_EQ(c[1].align, platform::TextAlign::Centre);
    EXPECT_EQ(c[1].baseline, platform::TextBaseline::Bottom);
    EXPECT_EQ(c[2].pen.width, 1);   // the options held for the rectangle only
    EXPECT_EQ(state.font.style, 0); // "FP 8" is plain
}

TEST_F(DrawCommands, IfSkipsToEndifWhenTheValuesDiffer) {
    Run({"VI 3 1", "IF V3 2", "L 0 0 1 1", "ENDIF", "IF V3 1", "L 2 2 3 3", "ENDIF"});
    ASSERT_EQ(canvas.Calls().size(), 1u);
    EXPECT_EQ(canvas.Calls()[0].points[0].x, 2);
}

} // namespace
