#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class t_reginifile;

// Text helpers shared by the value types, lists and settings objects of this folder.

// A stored list value may hold at most this many characters: longer values would be cut by
// the INI reader, and a cut inside an item would load a wrong last item.
inline constexpr std::size_t kMaxListValueLength = 1024;

// The texts joined with `separator`, taking only whole items while the result stays within
// `maxLength` characters. `joined` (when given) receives how many items were taken.
std::string JoinTexts(std::span<const std::string> texts, char separator, std::size_t maxLength,
                      int* joined = nullptr);

// The pieces of `text` between the separators; an empty text has no pieces.
std::vector<std::string> SplitText(std::string_view text, char separator);

// The text of the key, or nothing when the key is missing; lets a reader keep its current
// value for a missing key without turning it into a default first.
std::optional<std::string> ReadTextIfPresent(const t_reginifile& store, std::string_view key);

// Windows-1252 upper case (ASCII and the accented letters that have a case pair).
std::string UpperCase1252(std::string_view text);

// Every occurrence of `from` replaced by `to`; an empty `from` replaces nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
