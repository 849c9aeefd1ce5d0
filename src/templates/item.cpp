#include "templates/item.h"

#include "base/numbertext.h"
#include "base/textutil.h"

#include <climits>
#include <cmath>

int RoundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value); // the default rounding mode: halves to even
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

std::string QuoteText(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

std::string UnquoteText(const std::string& text, std::string* rest, bool* closed) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && text[i] == '\'') ++i;
    std::string out;
    bool foundEnd = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                out.push_back('\'');
                ++i;
                continue;
            }
            foundEnd = true;
            ++i;
            break;
        }
        out.push_back(text[i]);
    }
    if (rest) *rest = foundEnd ? text.substr(i) : std::string();
    if (closed) *closed = foundEnd;
    return out;
}

int ReadNumberList(const std::string& text, double* target, int count) {
    int read = 0;
    size_t start = 0;
    while (read < count && start <= text.size()) {
        const size_t sep = text.find(';', start);
        const std::string piece =
            text.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        bool valid = false;
        const double v = ParseNumber(piece, 0.0, &valid);
        if (!valid) break;
        target[read++] = v;
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    return read;
}

int BlockSize(int count, int block) {
    const int k = count - 10 * block;
    return k < 0 ? 0 : (k > 10 ? 10 : k);
}

size_t NthSeparator(const std::string& text, int n) {
    size_t pos = std::string::npos;
    size_t from = 0;
    for (int i = 0; i < n; ++i) {
        pos = text.find(';', from);
        if (pos == std::string::npos) return pos;
        from = pos + 1;
    }
    return pos;
}

std::string JoinNumbers(const double* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out.push_back(';');
        out += FormatNumber(kAutomaticDecimals, values[i]);
    }
    return out;
}

t_item::t_item() : values_(10, 0.0) {}
t_item::~t_item() = default;

std::unique_ptr<t_item> t_item::NewOfSameClass() const {
    return std::make_unique<t_item>();
}

double t_item::GetValue(int index) const {
    return index >= 0 && index < ValueCount() ? values_[static_cast<size_t>(index)] : 0.0;
}

void t_item::SetValue(int index, double value) {
    if (index >= 0 && index < ValueCount()) values_[static_cast<size_t>(index)] = value;
}

int t_item::GetInt(int index) const {
    return RoundHalfEven(GetValue(index));
}

void t_item::SetValueCount(int count, bool clear) {
    values_.resize(static_cast<size_t>(count < 0 ? 0 : count), 0.0);
    if (clear) ClearValues();
}

std::vector<std::string> t_item::Lines() const {
    std::vector<std::string> lines;
    for (int j = 0; j < LineCount(); ++j)
        lines.push_back(GetLine(j));
    return lines;
}

bool t_item::SetLines(const std::vector<std::string>& lines) {
    for (int j = 0; j < LineCount() && j < static_cast<int>(lines.size());
         ++j) // SetLine may change the count
        SetLine(j, lines[static_cast<size_t>(j)]);
    return AcceptLoaded();
}

void t_item::ClearValues() {
    std::fill(values_.begin(), values_.end(), 0.0);
}

std::string t_item::GetLine(int line) const {
    switch (line) {
    case 0:
        return "_" + QuoteText(name) + ";" + QuoteText(comment) + "_";
    case 1: {
        std::string out = std::to_string(id);
        for (double v : values_)
            out += ";" + FormatNumber(kAutomaticDecimals, v);
        return out;
    }
    default:
        return {};
    }
}

void t_item::SetLine(int line, const std::string& text) {
    if (line == 0) {
        const std::string inner =
            text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
        std::string rest;
        bool closed = false;
        name = std::string(TrimBlanks(UnquoteText(inner, &rest, &closed)));
        comment.clear();
        if (closed) {
            const size_t sep = rest.find(';');
            if (sep != std::string::npos)
                comment = UnquoteText(rest.substr(sep + 1), nullptr, nullptr);
        }
    } else if (line == 1) {
        ClearValues();
        size_t start = 0;
        for (int k = 0; k <= ValueCount(); ++k) {
            const size_t sep = text.find(';', start);
            const std::string piece =
                text.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            bool valid = false;
            if (k == 0) {
                const int parsed = ParseInteger(piece, 0, 0, 0, &valid);
                id = static_cast<std::uint16_t>(parsed);
            } else {
                const double v = ParseNumber(piece, 0.0, &valid);
                if (valid) SetValue(k - 1, v);
            }
            if (!valid || sep == std::string::npos) break;
            start = sep + 1;
        }
    }
}

bool t_item::IsValid(int) const {
    return !name.empty();
}

void t_item::Assign(const t_item& other) {
    if (&other == this) return;
    name = other.name;
    comment = other.comment;
    id = other.id;
    lineCount_ = other.lineCount_;
    values_ = other.values_;
}
