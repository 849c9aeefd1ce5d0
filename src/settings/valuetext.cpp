#include "settings/valuetext.h"

#include "settings/reginifile.h"

std::string JoinTexts(std::span<const std::string> texts, char separator, std::size_t maxLength,
                      int* joined) {
    std::string out;
    int taken = 0;
    for (const std::string& text : texts) {
        const std::size_t needed = out.size() + (taken > 0 ? 1 : 0) + text.size();
        if (needed > maxLength) break;
        if (taken > 0) out += separator;
        out += text;
        ++taken;
    }
    if (joined) *joined = taken;
    return out;
}

std::vector<std::string> SplitText(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}

std::optional<std::string> ReadTextIfPresent(const t_reginifile& store, std::string_view key) {
    // No stored value can hold these control characters: the INI writer keeps a value on one
    // line and the program never writes them.
    static constexpr std::string_view kMissing = "\x01\x02missing\x02\x01";
    std::string text = store.ReadText(key, kMissing);
    if (text == kMissing) return std::nullopt;
    return text;
}

std::string UpperCase1252(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z')
            c = static_cast<char>(u - 32);
        else if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
            c = static_cast<char>(u - 32);
    }
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(from, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}
