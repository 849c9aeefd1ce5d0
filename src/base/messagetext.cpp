#include "base/messagetext.h"
#include "base/messagetable.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <vector>

namespace {

constexpr size_t kMaxTextLength = 1023;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "\\" → "\", "\n" → CR LF, "\t" → tab, "\ddd" (0..255) → that byte; anything else stays.
std::string processEscapes(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\' || i + 1 >= raw.size()) {
            out.push_back(c);
            continue;
        }
        const char next = raw[i + 1];
        if (next == '\\') {
            out.push_back('\\');
            ++i;
        } else if (next == 'n') {
            out += "\r\n";
            ++i;
        } else if (next == 't') {
            out.push_back('\t');
            ++i;
        } else if (i + 3 < raw.size() && isDigit(raw[i + 1]) && isDigit(raw[i + 2]) &&
                   isDigit(raw[i + 3])) {
            const int code =
                (raw[i + 1] - '0') * 100 + (raw[i + 2] - '0') * 10 + (raw[i + 3] - '0');
            if (code <= 255) {
                out.push_back(static_cast<char>(code));
                i += 3;
            } else {
                out.push_back(c);
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string itemOf(const std::string& text, int item) {
    size_t start = 0;
    for (int k = 1; k < item; ++k) {
        const size_t sep = text.find(';', start);
        if (sep == std::string::npos) return {};
        start = sep + 1;
    }
    const size_t end = text.find(';', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Runs snprintf in the "C" locale of this thread only, so "%f" always writes ".".
class CLocaleScope {
public:
    CLocaleScope() {
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        previous_ = uselocale(cLocale);
    }
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

template <typename T> std::string printOne(const std::string& spec, T value) {
    CLocaleScope cLocale;
    const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::snprintf(buffer.data(), buffer.size(), spec.c_str(), value);
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::int64_t asInteger(const FormatArg* a) {
    if (!a) return 0;
    if (a->kind() == FormatArg::Kind::Integer) return a->integer();
    if (a->kind() == FormatArg::Kind::Real) return static_cast<std::int64_t>(a->real());
    return 0;
}

double asReal(const FormatArg* a) {
    if (!a) return 0.0;
    if (a->kind() == FormatArg::Kind::Real) return a->real();
    if (a->kind() == FormatArg::Kind::Integer) return static_cast<double>(a->integer());
    return 0.0;
}

std::string asText(const FormatArg* a) {
    if (!a) return {};
    switch (a->kind()) {
    case FormatArg::Kind::Text:
        return a->text();
    case FormatArg::Kind::Integer:
        return std::to_string(a->integer());
    case FormatArg::Kind::Real:
        return printOne("%g", a->real());
    }
    return {};
}

} // namespace

std::string LoadText(int number, int item) {
    std::string_view raw = MessageTableLookup(number);
    if (raw.size() > kMaxTextLength) raw = raw.substr(0, kMaxTextLength);
    std::string text = processEscapes(raw);
    if (item <= 0) return text;
    return itemOf(text, item);
}

bool HasText(int number) {
    return !MessageTableLookup(number).empty();
}

std::string FormatString(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    auto next = args.begin();
    auto take = [&]() -> const FormatArg* { return next == args.end() ? nullptr : &*next++; };
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            out.push_back('%');
            i = j;
            continue;
        }
        std::string spec = "%";
        while (j < format.size() &&
               std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
            spec.push_back(format[j++]);
        auto copyNumberOrStar = [&] {
            if (j < format.size() && format[j] == '*') {
                spec += std::to_string(asInteger(take()));
                ++j;
            }
            while (j < format.size() && isDigit(format[j]))
                spec.push_back(format[j++]);
        };
        copyNumberOrStar();
        if (j < format.size() && format[j] == '.') {
            spec.push_back(format[j++]);
            copyNumberOrStar();
        }
        while (j < format.size() &&
               std::string_view("hlLqjzt").find(format[j]) != std::string_view::npos)
            ++j;                  // length modifiers are implied by the value's kind
        if (j >= format.size()) { // a lone "%" at the end is kept as written
            out.append(format.substr(i));
            break;
        }
        const char conv = format[j];
        switch (conv) {
        case 'd':
        case 'i':
            out += printOne(spec + "lld", static_cast<long long>(asInteger(take())));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            out += printOne(spec + "ll" + conv, static_cast<unsigned long long>(asInteger(take())));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            out += printOne(spec + conv, asReal(take()));
            break;
        case 'c':
            out += printOne(spec + "c", static_cast<int>(asInteger(take())));
            break;
        case 's':
            out += printOne(spec + "s", asText(take()).c_str());
            break;
        default: // unknown conversion: keep the text as it stands
            out.append(format.substr(i, j - i + 1));
            break;
        }
        i = j;
    }
    return out;
}

std::string CommonWord(int code, std::string_view prefix, std::string_view suffix) {
    if (code <= 0 || code >= 100 || code % 10 == 0) return {};
    const std::string word = LoadText(7248 + code / 10, code % 10);
    std::string out(prefix);
    out += word;
    out += suffix;
    return out;
}

std::string FileFilter(int kind, std::string_view name, std::string_view mask) {
    if (kind == 0) return FormatText(7310, name, mask, mask);
    if (kind >= 1 && kind <= 8) return LoadText(7296 + kind - 1);
    return {};
}

std::string WriteFileErrorText(const std::string& path, int error) {
    std::string text = FormatText(MessageText::WriteFileError, path);
    if (error > 0) text += std::string(" (") + std::strerror(error) + ")";
    return text;
}
