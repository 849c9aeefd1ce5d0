/*
 * Holds the settings of one measured-value table in fixed arrays indexed by number minus one, and
 * moves them to and from a t_reginifile store under fixed keys. The setters check the number
 * against the column range and clamp counts and decimals, and Load sends stored decimals through
 * the same clamp. Load and Save do nothing while inUse is false.
 */
#include "settings/globalmwtabparameter.h"

#include "settings/reginifile.h"
#include "settings/valuetext.h"

#include <algorithm>

namespace {

// The keys of a value table in its section (beside its titles' keys).
constexpr char kTextFileKey[] = "Messwerttabelle-Textfile";
constexpr char kParametersKey[] = "Messwerttabelle-Parameter";
constexpr char kDecimalsKey[] = "Messwerttabelle-Dezimale";

bool inColumns(int number) {
    return number >= 1 && number <= t_globalmwtabparameter::kColumns;
}

std::string titleKey(int number) {
    return "Messwerttabelle-Titel" + std::to_string(number);
}

// A stored value keeps to one line, so a line break travels as backslash and "n".
std::string encodeTitle(std::string_view title) {
    // Line breaks are first unified to a bare newline, and each newline then becomes a backslash
    // followed by n, so "A\r\nB" is stored as the four characters A, backslash, n, B.
    return ReplaceAll(ReplaceAll(title, "\r\n", "\n"), "\n", "\\n");
}

std::string decodeTitle(std::string_view stored) {
    return ReplaceAll(stored, "\\n", "\n");
}

} // namespace

t_globalmwtabparameter::t_globalmwtabparameter() {
    parameters_[3] = 60;
    parameters_[4] = 20;
    parameters_[5] = 8;
    decimals_[0] = 1;
    decimals_[1] = 2;
    decimals_[2] = 2;
}

std::string t_globalmwtabparameter::Title(int number) const {
    return inColumns(number) ? titles_[static_cast<size_t>(number - 1)] : std::string();
}

void t_globalmwtabparameter::SetTitle(int number, std::string_view title) {
    if (inColumns(number)) titles_[static_cast<size_t>(number - 1)] = std::string(title);
}

void t_globalmwtabparameter::SetTitleCount(int count) {
    // A count outside 0..12 is clamped, so 20 becomes 12 and -1 becomes 0, and Load and Save never
    // loop past the title array.
    titleCount_ = std::clamp(count, 0, kColumns);
}

int t_globalmwtabparameter::Parameter(int number) const {
    return inColumns(number) ? parameters_[static_cast<size_t>(number - 1)] : 0;
}

bool t_globalmwtabparameter::SetParameter(int number, int value) {
    if (number < 1 || number > kColumns - 1) return false;
    parameters_[static_cast<size_t>(number - 1)] = value;
    return true;
}

int t_globalmwtabparameter::Decimals(int number) const {
    return inColumns(number) ? decimals_[static_cast<size_t>(number - 1)] : 0;
}

void t_globalmwtabparameter::SetDecimals(int number, int value) {
    if (inColumns(number)) decimals_[static_cast<size_t>(number - 1)] = std::clamp(value, -1, 8);
}

void t_globalmwtabparameter::Load(int kind, std::string_view file, std::string_view section) {
    if (!inUse) return;
    const t_reginifile store(kind, section, file);
    // Only titles up to the current count are read, and a missing key leaves that title as it was.
    for (int n = 1; n <= titleCount_; ++n)
        if (const auto title = ReadTextIfPresent(store, titleKey(n)))
            titles_[static_cast<size_t>(n - 1)] = decodeTitle(*title);
    if (const auto name = ReadTextIfPresent(store, kTextFileKey)) textFile = *name;
    store.ReadIntegerList(kParametersKey, kColumns, parameters_);
    // The list is read into a copy that starts from the current decimals, then each value goes
    // through SetDecimals so it lands within -1..8: a stored 12 becomes 8 and -5 becomes -1.
    std::array<std::int32_t, kColumns> decimals = decimals_;
    store.ReadIntegerList(kDecimalsKey, kColumns, decimals);
    for (int n = 1; n <= kColumns; ++n)
        SetDecimals(n, decimals[static_cast<size_t>(n - 1)]);
}

bool t_globalmwtabparameter::Save(int kind, std::string_view file, std::string_view section) const {
    if (!inUse) return true;
    t_reginifile store(kind, section, file);
    for (int n = 1; n <= titleCount_; ++n)
        store.WriteText(titleKey(n), encodeTitle(titles_[static_cast<size_t>(n - 1)]));
    store.WriteText(kTextFileKey, textFile);
    store.WriteIntegerList(kParametersKey, kColumns, false, parameters_);
    store.WriteIntegerList(kDecimalsKey, kColumns, false, decimals_);
    return store.Flush();
}
