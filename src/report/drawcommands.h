#pragma once
#include "platform/canvas.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The draw commands of report headers and chart legends: one command a line, painted in
// pixels of the drawing area. A line that names no known command, has the wrong number of
// arguments or an invalid one draws nothing and changes nothing; the lines after it run.
//
//   PS style 0..5        PW width 1..5        PC colour 0..0xFFFFFF (blue·65536 + green·256 + red)
//   FP size 6..60 [BIUS] FN "name"            TA horizontal 0..2 vertical 0..2
//   L x1 y1 x2 y2 [Sn Wn Cn]                  R x1 y1 x2 y2 [Sn Wn Cn] (inclusive, filled)
//   LB x y "text"        VI variable 0..99 value
//   IF a b  …  ENDIF     (the lines between are skipped when a and b differ)
//
// A number is "$" and hexadecimal digits, or a formula in which V99 … V0 stand for the
// variables, rounded to an integer.
struct DrawCommandState {
    platform::CanvasPen pen;
    platform::CanvasBrush brush;
    platform::CanvasFont font;
    int horizontal = 0; // LB alignment: 0 left, 1 centre, 2 right
    int vertical = 0;   // 0 top, 1 centre, 2 bottom
    std::array<int, 100> variables{};
};

// Splits a command line: at most 22 tokens at blanks; a token that begins with a double quote
// runs to the next one (which must end the line or stand before a blank) and keeps its
// quotes; other tokens in upper case. An unterminated quote makes the line invalid (empty).
std::vector<std::string> TokenizeDrawCommand(std::string_view line);

// Runs the lines on the canvas, starting from and updating `state`.
void RunDrawCommands(platform::Canvas& canvas, const std::vector<std::string>& lines,
                     DrawCommandState& state);
