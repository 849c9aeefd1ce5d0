#pragma once
#include "platform/canvas.h"

#include <string>
#include <string_view>
#include <vector>

// The caption markup of result values and table captions: one line of text with a backslash
// and a letter (either case) switching fonts and styles:
//   \1 text font, \2 symbol font (0xAD arrow up, 0xAF arrow down), \S subscript, \H superscript,
//   \M bar over the runs, \N double bar, \X ends subscript, superscript and bars, \Tnnn moves
//   to nnn pixels from the left edge. A doubled backslash before a command letter writes the
//   backslash and the letter; any other character is written as it is.
struct CaptionRun {
    enum Level { Normal, Subscript, Superscript };
    std::string text; // empty for a pure move
    bool symbolFont = false;
    Level level = Normal;
    int bars = 0;    // 0, 1 or 2
    int moveTo = -1; // \T: pixels from the left edge, else -1
};

std::vector<CaptionRun> ParseCaption(std::string_view caption);

struct CaptionFonts {
    platform::CanvasFont text;   // "Arial", 8 points
    platform::CanvasFont symbol; // "Symbol", 8 points
    CaptionFonts();
};

// Draws the caption with its first run's top at (x, y) — or only measures it when `draw` is
// false — and returns the box: the advance of all runs, and twice the largest font height used
// (at least 8). Runs are transparent, in their font's colour; bars one pixel, solid.
platform::CanvasSize DrawCaption(platform::Canvas& canvas, const CaptionFonts& fonts,
                                 std::string_view caption, int x, int y, int barOffset,
                                 bool draw = true);

// Where a caption box goes in a label of width × height: horizontal 0 left, 1 right,
// 2 centre; vertical 0 top, 1 centre, 2 bottom; the vertical correction (≤ 0: see below) and
// the text font's size in points. The point returned is where the first run starts.
platform::CanvasPoint PlaceCaption(platform::CanvasSize label, platform::CanvasSize box,
                                   int horizontal, int vertical, int correction, int textPoints);
