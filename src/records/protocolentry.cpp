#include "records/protocolentry.h"

#include "base/datetime.h"
#include "base/messagetext.h"
#include "base/numbertext.h"
#include "base/textutil.h"

#include <cmath>

namespace {

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// One integer or two separated by ",", as written between the brackets of a name.
bool ReadIndexes(std::string_view text, int& i, int& j, int& count) {
    const size_t comma = text.find(',');
    bool valid = false;
    i = ParseInteger(TrimBlanks(text.substr(0, comma)), 0, 0, 0, &valid);
    if (!valid) return false;
    count = 1;
    j = 0;
    if (comma == std::string_view::npos) return true;
    j = ParseInteger(TrimBlanks(text.substr(comma + 1)), 0, 0, 0, &valid);
    count = 2;
    return valid;
}

// A date-time far outside the calendar would not decode; such a value is no value.
bool IsDateTime(double days) {
    return std::isfinite(days) && std::fabs(days) < 3.0e6;
}

// "dd.mm.yy": the records keep the short form of the date.
std::string ShortDate(double days) {
    const std::string full = FormatDate(days);
    return full.substr(0, 6) + full.substr(full.size() - 2);
}

} // namespace

std::string PadToLength(std::string text, int length) {
    const size_t width = static_cast<size_t>(length < 0 ? -static_cast<long>(length) : length);
    if (text.size() >= width) return text;
    if (length > 0)
        text.insert(0, width - text.size(), ' ');
    else
        text.append(width - text.size(), ' ');
    return text;
}

t_protocolentry::t_protocolentry(std::string_view name, int ownedSize, Data data, int decimals_,
                                 int length_, std::string_view typeText)
    : length(length_), decimals(decimals_), data_(std::move(data)) {
    if (!typeText.empty()) type_ = typeText[0];
    if (typeText.size() > 1) subtype_ = typeText[1];
    if (std::holds_alternative<std::monostate>(data_) && ownedSize > 0) {
        owned_ = std::make_unique<Owned>();
        owned_->size = ownedSize;
    }
    SetName(name, 0, false);
}

t_protocolentry::t_protocolentry(std::string_view typeText, int ownedSize, Data data, int decimals_,
                                 int length_)
    : t_protocolentry("@", ownedSize, std::move(data), decimals_, length_, typeText) {}

bool t_protocolentry::SetName(std::string_view text, int mode, bool strict) {
    if (text.empty()) {
        name_.clear();
        indexMode = 0;
        return true;
    }
    text = TrimBlanks(text.substr(0, mode < 0 ? kMaxNameLength : kMaxNameLength + 2));
    if (mode == 0) mode = text.size() > 1 && text.front() == '@' && text.back() == '@' ? 1 : -1;
    if (mode > 0) {
        if (text.size() <= 2 || text.front() != '@' || text.back() != '@') return false;
        text = text.substr(1, text.size() - 2);
    } else if (text.empty()) {
        return false;
    }
    if (text != "@") {
        for (char c : text)
            if (!IsNameCharacter(c) && (strict || (c != ',' && c != '[' && c != ']'))) return false;
    }
    const size_t open = text.find('['), close = text.find(']'), comma = text.find(',');
    int mode_ = 0, i = 0, j = 0;
    if (open != std::string_view::npos || close != std::string_view::npos) {
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return false;
        if (text.find('[', open + 1) != std::string_view::npos ||
            text.find(']', close + 1) != std::string_view::npos)
            return false;
        if (comma != std::string_view::npos && (comma < open || comma > close)) return false;
        int count = 0;
        if (!ReadIndexes(text.substr(open + 1, close - open - 1), i, j, count)) return false;
        mode_ = count;
    } else if (comma != std::string_view::npos) {
        return false;
    }
    name_ = "@" + std::string(text) + "@";
    indexMode = mode_;
    indexI = i;
    indexJ = j;
    return true;
}

std::string t_protocolentry::InnerName() const {
    return name_.size() >= 2 ? name_.substr(1, name_.size() - 2) : std::string();
}

std::string t_protocolentry::BareName() const {
    const std::string inner = InnerName();
    size_t n = 0;
    while (n < inner.size() && IsNameCharacter(inner[n]))
        ++n;
    return inner.substr(0, n);
}

std::unique_ptr<t_listobject> t_protocolentry::Clone() const {
    const char typeText[] = {type_, subtype_, '\0'};
    auto copy = std::make_unique<t_protocolentry>("", owned_ ? owned_->size : 0, data_, decimals,
                                                  length, typeText);
    copy->name_ = name_;
    copy->enabled = enabled;
    copy->descriptionText = descriptionText;
    copy->descriptionItem = descriptionItem;
    copy->indexMode = indexMode;
    copy->indexI = indexI;
    copy->indexJ = indexJ;
    return copy;
}

bool t_protocolentry::IsNumericType(char type) {
    switch (type) {
    case 'A':
    case 'C':
    case 'D':
    case 'I':
    case 'L':
    case 'M':
    case 'R':
    case 'W':
    case 'Y':
        return true;
    default:
        return false;
    }
}

std::optional<std::string> t_protocolentry::ValueText() const {
    std::optional<std::string> text;
    std::optional<double> number;
    const std::vector<std::string>* list = nullptr;
    if (owned_) {
        text = owned_->text;
        number = owned_->number;
        list = &owned_->list;
    } else if (const auto* p = std::get_if<const std::string*>(&data_)) {
        if (*p) text = **p;
    } else if (const auto* p = std::get_if<const double*>(&data_)) {
        if (*p) number = **p;
    } else if (const auto* p = std::get_if<const std::vector<std::string>*>(&data_)) {
        list = *p;
    } else if (const auto* source = std::get_if<TextSource>(&data_)) {
        if (*source) text = (*source)();
    } else if (const auto* source = std::get_if<NumberSource>(&data_)) {
        if (*source) number = (*source)();
    }

    switch (type_) {
    case 'S':
    case 's':
        if (!text) return std::nullopt;
        return PadToLength(*text, length);
    case 'D':
    case 'd':
        if (!number) return std::nullopt;
        if (length >= 0) return FormatNumberWidth(length, decimals, *number);
        return PadToLength(FormatNumber(decimals, *number), length);
    case 'U':
        if (!number || !IsDateTime(*number)) return std::nullopt;
        return FormatTime(*number);
    case 'V':
        if (!number || !IsDateTime(*number)) return std::nullopt;
        return ShortDate(*number);
    case 'E': {
        if (!list || row < 1 || row > static_cast<int>(list->size())) return std::nullopt;
        std::string element = (*list)[static_cast<size_t>(row - 1)];
        const size_t width = static_cast<size_t>(length < 0 ? -static_cast<long>(length) : length);
        if (width > 0 && element.size() > width) element.resize(width);
        return PadToLength(element, length);
    }
    default:
        return std::nullopt;
    }
}

std::string t_protocolentry::WildcardText(int i, int j, int length_, int decimals_) const {
    std::string text = "@" + BareName();
    if (type_ == 'A' || type_ == 'C' || type_ == 'Y')
        text += FormatString("(%d)", {i});
    else if (indexMode == 1)
        text += FormatString("[%d]", {i});
    else if (indexMode == 2)
        text += FormatString("[%d,%d]", {i, j});
    const bool numericDecimals = IsNumeric() && decimals_ >= 0;
    if (length_ != 0 || numericDecimals) text += FormatString(",%d", {length_});
    if (numericDecimals) text += FormatString(",%d", {decimals_});
    return text + "@";
}

int t_protocolentry::RowCount() const {
    if (type_ != 'E') return 0;
    if (owned_) return static_cast<int>(owned_->list.size());
    if (const auto* p = std::get_if<const std::vector<std::string>*>(&data_); p && *p)
        return static_cast<int>((*p)->size());
    return 0;
}

void t_protocolentry::SetOwnedText(std::string_view text) {
    if (!owned_) return;
    owned_->text = std::string(text.substr(0, static_cast<size_t>(owned_->size - 1)));
}

void t_protocolentry::SetOwnedNumber(double value) {
    if (owned_) owned_->number = value;
}

void t_protocolentry::SetOwnedList(std::vector<std::string> texts) {
    if (owned_) owned_->list = std::move(texts);
}
