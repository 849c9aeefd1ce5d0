#pragma once
#include <string_view>

// Small text helpers shared by every layer.

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without leading and trailing blanks and tabs.
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}
