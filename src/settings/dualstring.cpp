#include "settings/dualstring.h"

#include "base/textutil.h"
#include "settings/valuetext.h"

void t_dualstring::AssignText(int mode, std::string_view text) {
    if (trim_) text = TrimBlanks(text);
    if (maximumLength_ > 0 && text.size() > static_cast<size_t>(maximumLength_))
        text = text.substr(0, static_cast<size_t>(maximumLength_));
    editValue_ = std::string(text);
    if (mode == TextMode::Committed) value_ = editValue_;
}

// An empty real text or alias would match everywhere; such a pair replaces nothing.
std::string t_aliasstring::ToStored(std::string_view text) const {
    const std::string source = upperCase_ ? UpperCase1252(text) : std::string(text);
    if (alias_.empty()) return source;
    return ReplaceAll(source, upperCase_ ? UpperCase1252(real_) : real_, alias_);
}

std::string t_aliasstring::FromStored(std::string_view text) const {
    if (real_.empty()) return std::string(text);
    return ReplaceAll(text, alias_, real_);
}
