#include "report/captionmarkup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

bool isCommand(char c) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case '1':
    case '2':
    case 'S':
    case 'H':
    case 'M':
    case 'N':
    case 'X':
    case 'T':
        return true;
    default:
        return false;
    }
}

} // namespace

CaptionFonts::CaptionFonts() {
    text.name = "Arial";
    text.points = 8;
    symbol.name = "Symbol";
    symbol.points = 8;
}

std::vector<CaptionRun> ParseCaption(std::string_view caption) {
    std::vector<CaptionRun> runs;
    CaptionRun state;
    std::string text;
    auto flush = [&] {
        if (text.empty()) return;
        CaptionRun run = state;
        run.text = std::move(text);
        run.moveTo = -1;
        runs.push_back(std::move(run));
        text.clear();
    };
    for (size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c != '\\' || i + 1 >= caption.size()) {
            text += c;
            continue;
        }
        const char next = caption[i + 1];
        if (next == '\\' && i + 2 < caption.size() && isCommand(caption[i + 2])) {
            text += '\\';
            text += caption[i + 2];
            i += 2;
            continue;
        }
        if (!isCommand(next)) {
            text += c;
            continue;
        }
        const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(next)));
        if (command == 'T') {
            const std::string_view digits = caption.substr(i + 2, 3);
            const bool number =
                digits.size() == 3 && std::all_of(digits.begin(), digits.end(),
                                                  [](char d) { return d >= '0' && d <= '9'; });
            if (!number) {
                text += c;
                continue; // "\T" is written as it stands
            }
            flush();
            CaptionRun move = state;
            move.moveTo = std::atoi(std::string(digits).c_str());
            runs.push_back(move);
            i += 4;
            continue;
        }
        flush();
        switch (command) {
        case '1':
            state.symbolFont = false;
            break;
        case '2':
            state.symbolFont = true;
            break;
        case 'S':
            state.level = CaptionRun::Subscript;
            break;
        case 'H':
            state.level = CaptionRun::Superscript;
            break;
        case 'M':
            state.bars = 1;
            break;
        case 'N':
            state.bars = 2;
            break;
        default: // 'X'
            state.level = CaptionRun::Normal;
            state.bars = 0;
            break;
        }
        ++i;
    }
    flush();
    return runs;
}

platform::CanvasSize DrawCaption(platform::Canvas& canvas, const CaptionFonts& fonts,
                                 std::string_view caption, int x, int y, int barOffset, bool draw) {
    const platform::CanvasToolsSaver saved(canvas);
    int position = x;
    int largest = 0;
    for (const CaptionRun& run : ParseCaption(caption)) {
        if (run.moveTo >= 0) {
            position = x + run.moveTo;
            continue;
        }
        platform::CanvasFont font = run.symbolFont ? fonts.symbol : fonts.text;
        canvas.SetFont(font);
        const int fullHeight = canvas.TextExtent("X").height;
        largest = std::max(largest, fullHeight);
        int top = y;
        if (run.level != CaptionRun::Normal) {
            font.points = std::max(1, font.points * 3 / 4);
            canvas.SetFont(font);
            top += run.level == CaptionRun::Subscript ? fullHeight / 2 : -fullHeight / 4;
        }
        const platform::CanvasSize size = canvas.TextExtent(run.text);
        if (draw) {
            canvas.Text(position, top, run.text, platform::TextAlign::Left,
                        platform::TextBaseline::Top);
            if (run.bars > 0) {
                canvas.SetPen({platform::PenStyle::Solid, 1, font.colour});
                const int barY = top + barOffset;
                canvas.Line(position, barY, position + size.width, barY);
                if (run.bars == 2) canvas.Line(position, barY - 2, position + size.width, barY - 2);
            }
        }
        position += size.width;
    }
    return {position - x, std::max(8, 2 * largest)};
}

platform::CanvasPoint PlaceCaption(platform::CanvasSize label, platform::CanvasSize box,
                                   int horizontal, int vertical, int correction, int textPoints) {
    int x = 0;
    if (horizontal == 1) x = label.width - box.width;
    if (horizontal == 2) x = (label.width - box.width) / 2;
    const int v = correction > 0 ? correction : correction == 0 ? std::abs(textPoints / 2) - 1 : 0;
    int y = -v;
    if (vertical == 1) y = (label.height - box.height) / 2;
    if (vertical == 2) y = label.height + v - box.height;
    return {x, y + box.height / 4};
}
