#include "report/drawcommands.h"

#include "records/formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

constexpr size_t kMaximumTokens = 22;
// Coordinates far outside any page are held here, so that no drawing call gets a number
// the device cannot handle.
constexpr int kCoordinateLimit = 1000000;
// A label longer than any line of a page is cut; the rest could never be seen.
constexpr size_t kMaximumLabel = 1000;

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::optional<long long> hexNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    long long value = 0;
    for (char c : digits) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                  : -1;
        if (d < 0) return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

// V99 … V0 replaced by the variables' values (longest names first, so V10 is not read as V1
// followed by 0).
std::string substituteVariables(std::string text, const std::array<int, 100>& variables) {
    for (int v = 99; v >= 0; --v) {
        const std::string name = "V" + std::to_string(v);
        const std::string value = std::to_string(variables[static_cast<size_t>(v)]);
        for (size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    }
    return text;
}

std::optional<long long> number(std::string_view token, const DrawCommandState& state) {
    if (token.empty()) return std::nullopt;
    if (token.front() == '$') return hexNumber(token.substr(1));
    if (token.front() == '"') return std::nullopt;
    double value = 0;
    int position = 0;
    if (EvaluateFormula(substituteVariables(std::string(token), state.variables), value,
                        position) != 0 ||
        !std::isfinite(value) || std::abs(value) > 1e15)
        return std::nullopt;
    return std::llround(value);
}

std::optional<int> numberIn(std::string_view token, const DrawCommandState& state, long long low,
                            long long high) {
    const auto v = number(token, state);
    if (!v || *v < low || *v > high) return std::nullopt;
    return static_cast<int>(*v);
}

int coordinate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -kCoordinateLimit, kCoordinateLimit));
}

std::optional<std::string> quoted(const std::string& token) {
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return std::nullopt;
    return token.substr(1, token.size() - 2);
}

// L and R: four coordinates and up to three options, each letter at most once.
struct Shape {
    int x1, y1, x2, y2;
    platform::CanvasPen pen;
};

std::optional<Shape> shapeOf(const std::vector<std::string>& t, const DrawCommandState& state) {
    if (t.size() < 5 || t.size() > 8) return std::nullopt;
    long long c[4];
    for (size_t i = 0; i < 4; ++i) {
        const auto v = number(t[i + 1], state);
        if (!v) return std::nullopt;
        c[i] = *v;
    }
    Shape shape{coordinate(c[0]), coordinate(c[1]), coordinate(c[2]), coordinate(c[3]), state.pen};
    std::string used;
    for (size_t i = 5; i < t.size(); ++i) {
        const char letter = t[i].front();
        if (used.find(letter) != std::string::npos) return std::nullopt;
        used += letter;
        const std::string_view rest = std::string_view(t[i]).substr(1);
        if (letter == 'S') {
            const auto v = numberIn(rest, state, 0, 6);
            if (!v) return std::nullopt;
            shape.pen.style = static_cast<platform::PenStyle>(*v);
        } else if (letter == 'W') {
            const auto v = numberIn(rest, state, 1, 5);
            if (!v) return std::nullopt;
            shape.pen.width = *v;
        } else if (letter == 'C') {
            const auto v = numberIn(rest, state, 0, 0xFFFFFF);
            if (!v) return std::nullopt;
            shape.pen.colour = static_cast<std::uint32_t>(*v);
        } else {
            return std::nullopt;
        }
    }
    return shape;
}

// One line; false when it was invalid (nothing happened).
bool runLine(platform::Canvas& canvas, const std::vector<std::string>& t, DrawCommandState& state) {
    if (t.empty()) return false;
    const std::string& command = t[0];
    const size_t arguments = t.size() - 1;
    if (command == "PS" || command == "PW" || command == "PC") {
        if (arguments != 1) return false;
        const long long high = command == "PS" ? 5 : command == "PW" ? 5 : 0xFFFFFF;
        const long long low = command == "PW" ? 1 : 0;
        const auto v = numberIn(t[1], state, low, high);
        if (!v) return false;
        if (command == "PS") state.pen.style = static_cast<platform::PenStyle>(*v);
        if (command == "PW") state.pen.width = *v;
        if (command == "PC") state.pen.colour = static_cast<std::uint32_t>(*v);
        return true;
    }
    if (command == "FP") {
        if (arguments < 1 || arguments > 2) return false;
        const auto size = numberIn(t[1], state, 6, 60);
        if (!size) return false;
        int style = 0;
        if (arguments == 2) {
            for (char c : t[2]) {
                const int bit = c == 'B'   ? platform::CanvasFont::Bold
                                : c == 'I' ? platform::CanvasFont::Italic
                                : c == 'U' ? platform::CanvasFont::Underline
                                : c == 'S' ? platform::CanvasFont::StrikeOut
                                           : 0;
                if (bit == 0) return false;
                style |= bit;
            }
        }
        state.font.points = *size;
        state.font.style = style;
        return true;
    }
    if (command == "FN") {
        const auto name = arguments == 1 ? quoted(t[1]) : std::nullopt;
        if (!name || name->empty()) return false;
        state.font.name = *name;
        return true;
    }
    if (command == "TA") {
        if (arguments != 2) return false;
        const auto h = numberIn(t[1], state, 0, 2), v = numberIn(t[2], state, 0, 2);
        if (!h || !v) return false;
        state.horizontal = *h;
        state.vertical = *v;
        return true;
    }
    if (command == "VI") {
        if (arguments != 2) return false;
        const auto n = numberIn(t[1], state, 0, 99);
        const auto v = numberIn(t[2], state, -2147483647LL, 2147483647LL);
        if (!n || !v) return false;
        state.variables[static_cast<size_t>(*n)] = *v;
        return true;
    }
    if (command == "L" || command == "R") {
        const auto shape = shapeOf(t, state);
        if (!shape) return false;
        canvas.SetPen(shape->pen);
        if (command == "L") {
            canvas.Line(shape->x1, shape->y1, shape->x2, shape->y2);
        } else {
            canvas.SetBrush(state.brush);
            canvas.Rectangle({std::min(shape->x1, shape->x2), std::min(shape->y1, shape->y2),
                              std::max(shape->x1, shape->x2) + 1,
                              std::max(shape->y1, shape->y2) + 1});
        }
        canvas.SetPen(state.pen);
        return true;
    }
    if (command == "LB") {
        if (arguments != 3) return false;
        const auto x = number(t[1], state), y = number(t[2], state);
        auto text = quoted(t[3]);
        if (!x || !y || !text) return false;
        if (text->size() > kMaximumLabel) text->resize(kMaximumLabel);
        canvas.SetFont(state.font);
        canvas.Text(coordinate(*x), coordinate(*y), *text,
                    static_cast<platform::TextAlign>(state.horizontal),
                    static_cast<platform::TextBaseline>(state.vertical));
        return true;
    }
    return false;
}

} // namespace

std::vector<std::string> TokenizeDrawCommand(std::string_view line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size() && tokens.size() < kMaximumTokens) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return {};
            if (close + 1 < line.size() && line[close + 1] != ' ') return {};
            tokens.emplace_back(line.substr(i, close + 1 - i));
            i = close + 1;
            continue;
        }
        const size_t end = std::min(line.find(' ', i), line.size());
        tokens.push_back(upper(line.substr(i, end - i)));
        i = end;
    }
    return tokens;
}

void RunDrawCommands(platform::Canvas& canvas, const std::vector<std::string>& lines,
                     DrawCommandState& state) {
    const platform::CanvasToolsSaver saved(canvas);
    canvas.SetPen(state.pen);
    canvas.SetBrush(state.brush);
    canvas.SetFont(state.font);
    bool skipping = false;
    for (const std::string& line : lines) {
        const std::vector<std::string> t = TokenizeDrawCommand(line);
        if (t.empty()) continue;
        if (skipping) {
            if (t[0] == "ENDIF") skipping = false;
            continue;
        }
        if (t[0] == "IF") {
            if (t.size() != 3) continue;
            const auto a = number(t[1], state), b = number(t[2], state);
            if (a && b && *a != *b) skipping = true;
            continue;
        }
        if (t[0] == "ENDIF") continue;
        runLine(canvas, t, state);
    }
}
