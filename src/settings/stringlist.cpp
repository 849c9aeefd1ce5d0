/*
 * Implements the string lists: t_basicstringlist keeps a vector of entries, each a text, an
 * optional attached object (owned through a unique_ptr or only referenced) and an insertion age,
 * plus a current and a second index that Delete, Exchange and insertEntry shift so they stay on
 * their entries. t_stringlist sends every insertion through insertWithRules, which applies
 * trimming, uniqueness and the sorted position before insertEntry; Sort reorders with a quicksort
 * and finds the indexes again by age. Lists persist to a t_reginifile as one comma-joined value or
 * as numbered keys with optional count and selection keys.
 */
#include "settings/stringlist.h"

#include "base/numbertext.h"
#include "base/textutil.h"
#include "settings/reginifile.h"
#include "settings/valuetext.h"

#include <algorithm>
#include <optional>

namespace {

// A stored count is trusted only this far: a damaged count must not make loading read keys
// and hold empty texts for hours.
constexpr int kMaxNumberedCount = 65536;

// Folds comparison results of any size to -1, 0 or 1, so the descending modes can negate them and
// every mode answers on one scale.
int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int compareBytes(std::string_view a, std::string_view b) {
    return sign(a.compare(b));
}

// Uses ParseNumber's validity flag, so a text that is not a number yields no value instead of the
// 0.0 default.
std::optional<double> numberOf(std::string_view text) {
    bool valid = false;
    const double value = ParseNumber(text, 0.0, &valid);
    return valid ? std::optional<double>(value) : std::nullopt;
}

int compareNumbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// "9 mm" → 9 and "mm": the longest leading run of sign, digits and one point that reads as
// a number, and the rest without its leading blanks.
bool splitNumberAndUnit(std::string_view text, double& number, std::string_view& unit) {
    // Example: "  -12.5 mm" skips two blanks, takes the sign and "12.5", and yields -12.5 with
    // unit "mm"; in "1.2.3" the second point ends the run, giving 1.2 and unit ".3".
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    size_t end = start;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    bool digits = false, point = false;
    while (end < text.size()) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++end;
    }
    if (!digits) return false;
    const std::optional<double> value = numberOf(text.substr(start, end - start));
    if (!value) return false;
    number = *value;
    unit = text.substr(end);
    while (!unit.empty() && IsBlank(unit.front()))
        unit.remove_prefix(1);
    return true;
}

// "Item?" gives front "Item" and an empty back, "Pos?X" gives "Pos" and "X"; a template with no
// "?" or with two is refused, which makes the numbered load and save do nothing.
bool splitTemplate(std::string_view keyTemplate, std::string& front, std::string& back) {
    const size_t mark = keyTemplate.find('?');
    if (mark == std::string_view::npos || keyTemplate.find('?', mark + 1) != std::string_view::npos)
        return false;
    front = std::string(keyTemplate.substr(0, mark));
    back = std::string(keyTemplate.substr(mark + 1));
    return true;
}

// What a numbered list's key front is followed by in the keys of its count and its selection.
constexpr char kCountSuffix[] = "-Count";
constexpr char kSelectSuffix[] = "-Select";

// Example: front "Pos", back "X" and the count suffix give "Pos-Count-X"; with an empty back just
// "Pos-Count".
std::string metaKey(const std::string& front, const char* what, const std::string& back) {
    std::string key = front + what;
    if (!back.empty()) key += "-" + back;
    return key;
}

} // namespace

// ---- t_basicstringlist ----------------------------------------------------------------------

t_basicstringlist::t_basicstringlist(std::uint32_t options) : options_(options) {}

t_basicstringlist::~t_basicstringlist() = default;

std::string t_basicstringlist::Get(int index) const {
    return IsValidIndex(index) ? entries_[static_cast<size_t>(index)].text : std::string();
}

void t_basicstringlist::Put(int index, std::string_view text) {
    if (IsValidIndex(index)) entries_[static_cast<size_t>(index)].text = std::string(text);
}

t_listobject* t_basicstringlist::Object(int index) const {
    return IsValidIndex(index) ? entries_[static_cast<size_t>(index)].object : nullptr;
}

void t_basicstringlist::PutObject(int index, std::unique_ptr<t_listobject> object) {
    if (!IsValidIndex(index)) return;
    Entry& entry = entries_[static_cast<size_t>(index)];
    // The raw pointer is taken before the move empties object; assigning owned destroys any object
    // the entry owned before.
    entry.object = object.get();
    entry.owned = std::move(object);
}

void t_basicstringlist::PutObject(int index, t_listobject* reference) {
    if (!IsValidIndex(index)) return;
    Entry& entry = entries_[static_cast<size_t>(index)];
    // Destroys an object the entry owned before keeping the caller's pointer, which the list then
    // never frees.
    entry.owned.reset();
    entry.object = reference;
}

std::vector<std::string> t_basicstringlist::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(entries_.size());
    for (const Entry& entry : entries_)
        texts.push_back(entry.text);
    return texts;
}

int t_basicstringlist::clampIndex(int index) const {
    // Keeps -1 as none, maps anything below it to -1 and anything past the end to the last index:
    // with three entries 5 becomes 2; an empty list always gives -1.
    if (entries_.empty() || index < -1) return -1;
    return index >= Count() ? Count() - 1 : index;
}

void t_basicstringlist::Delete(int index) {
    if (!IsValidIndex(index)) return;
    entries_.erase(entries_.begin() + index);
    // With current 2, deleting entry 0 moves current to 1, the same text; deleting the current
    // last entry of three leaves 2, which the clamp turns into 1.
    if (index < current_) --current_;
    current_ = clampIndex(current_);
    // Unlike the current index, the second index becomes none when its own entry is removed.
    if (index == second_)
        second_ = -1;
    else if (index < second_)
        --second_;
}

void t_basicstringlist::Clear() {
    entries_.clear();
    current_ = second_ = -1;
}

void t_basicstringlist::Exchange(int a, int b) {
    if (!IsValidIndex(a) || !IsValidIndex(b) || a == b) return;
    std::swap(entries_[static_cast<size_t>(a)], entries_[static_cast<size_t>(b)]);
    auto follow = [a, b](int& i) { i = i == a ? b : (i == b ? a : i); };
    follow(current_);
    follow(second_);
}

void t_basicstringlist::Assign(const t_basicstringlist& other) {
    if (&other == this) return;
    std::vector<Entry> copy;
    copy.reserve(other.entries_.size());
    for (const Entry& source : other.entries_) {
        Entry entry;
        entry.text = source.text;
        entry.age = source.age;
        // An owned object is replaced by its Clone, which is null unless a derived class overrides
        // it, leaving the entry without an object; a reference is shared with the other list.
        if (source.owned) {
            entry.owned = source.owned->Clone();
            entry.object = entry.owned.get();
        } else {
            entry.object = source.object;
        }
        copy.push_back(std::move(entry));
    }
    entries_ = std::move(copy);
    current_ = other.current_;
    second_ = other.second_;
    options_ = other.options_;
    // Ages and the counter are copied too, so later insertions still get larger ages than every
    // copied entry and Sort can find the indexes by age.
    ageCounter_ = other.ageCounter_;
}

int t_basicstringlist::insertEntry(int position, std::string text,
                                   std::unique_ptr<t_listobject> owned, t_listobject* reference) {
    // Negative or past-the-end positions append; the object pointer is read from owned before
    // owned is moved into the entry.
    if (position < 0 || position > Count()) position = Count();
    Entry entry;
    entry.text = std::move(text);
    entry.object = owned ? owned.get() : reference;
    entry.owned = std::move(owned);
    entry.age = nextAge();
    entries_.insert(entries_.begin() + position, std::move(entry));
    // The second index shifts to stay on its entry, while the current index moves to the new text.
    if (second_ >= position) ++second_;
    current_ = position;
    return position;
}

// ---- comparison -----------------------------------------------------------------------------

int CompareListTexts(int sortMode, std::string_view a, std::string_view b) {
    switch (sortMode) {
    case kListByText:
    case kListByTextDescending:
        return compareBytes(a, b);
    case kListByNumber:
    case kListByNumberDescending: {
        const std::optional<double> x = numberOf(a), y = numberOf(b);
        // If either text is not a number the pair counts as equal, so "abc" neither precedes nor
        // follows "5".
        return x && y ? compareNumbers(*x, *y) : 0;
    }
    case kListByTextIgnoringCase:
    case kListByTextIgnoringCaseDescending:
        return sign(CompareIgnoringCase(a, b));
    case kListByNumberWithUnit:
    case kListByNumberWithUnitDescending: {
        double x = 0, y = 0;
        std::string_view unitA, unitB;
        if (!splitNumberAndUnit(a, x, unitA) || !splitNumberAndUnit(b, y, unitB)) return 0;
        // "5 mm" against "12 mm" gives -1, but "5 mm" against "12 cm" gives 0, as does any text
        // without a leading number.
        return unitA == unitB ? compareNumbers(x, y) : 0;
    }
    default:
        return 0;
    }
}

// ---- t_stringlist ---------------------------------------------------------------------------

t_stringlist::t_stringlist(std::uint32_t options, int sortMode)
    : t_basicstringlist(options), sortMode_(sortMode) {}

void t_stringlist::Assign(const t_basicstringlist& other) {
    t_basicstringlist::Assign(other);
    if (const auto* list = dynamic_cast<const t_stringlist*>(&other)) sortMode_ = list->sortMode_;
}

std::string t_stringlist::normalized(std::string_view text) const {
    return std::string(HasOption(kListTrim) ? TrimBlanks(text) : text);
}

int t_stringlist::compare(std::string_view a, std::string_view b) const {
    const int ascending = CompareListTexts(sortMode_, a, b);
    // Even modes are the descending forms, so their result is negated; mode 0 is also even but
    // reaches the default case and stays 0.
    return sortMode_ % 2 == 0 ? -ascending : ascending;
}

int t_stringlist::sortedPosition(std::string_view text) const {
    // The first strictly greater text wins, so a new text goes after texts equal to it: adding "3"
    // to "1", "3", "3", "5" in mode 3 gives index 3.
    for (int i = 0; i < Count(); ++i)
        if (compare(entries_[static_cast<size_t>(i)].text, text) > 0) return i;
    return Count();
}

int t_stringlist::insertWithRules(int index, std::string_view text,
                                  std::unique_ptr<t_listobject> owned, t_listobject* reference) {
    std::string t = normalized(text);
    // Without the trim option an empty text is accepted like any other.
    if (HasOption(kListTrim) && t.empty()) return -1;
    if (HasOption(kListUnique)) {
        // A duplicate is not inserted; the current index moves to the existing text, and an owned
        // object passed in is destroyed when this returns.
        const int existing = IndexOf(t);
        if (existing >= 0) {
            current_ = existing;
            return existing;
        }
    }
    // With any sort mode the requested index is ignored.
    const int position = sortMode_ != kListUnsorted ? sortedPosition(t) : index;
    return insertEntry(position, std::move(t), std::move(owned), reference);
}

int t_stringlist::Add(std::string_view text) {
    return insertWithRules(-1, text, nullptr, nullptr);
}

int t_stringlist::AddObject(std::string_view text, std::unique_ptr<t_listobject> object) {
    return insertWithRules(-1, text, std::move(object), nullptr);
}

int t_stringlist::AddObject(std::string_view text, t_listobject* reference) {
    return insertWithRules(-1, text, nullptr, reference);
}

int t_stringlist::Insert(int index, std::string_view text) {
    return insertWithRules(index, text, nullptr, nullptr);
}

int t_stringlist::IndexOf(std::string_view text) const {
    const std::string t = normalized(text);
    // An empty text is never found, so a unique list that does not trim can hold several empty
    // texts.
    if (t.empty()) return -1;
    for (int i = 0; i < Count(); ++i)
        if (entries_[static_cast<size_t>(i)].text == t) return i;
    return -1;
}

void t_stringlist::Sort() {
    if (sortMode_ == kListUnsorted || Count() < 2) return;
    // Ages start at 1 and come from one counter, so they name entries uniquely; 0 marks an index
    // that points at no entry.
    auto ageAt = [this](int index) {
        return IsValidIndex(index) ? entries_[static_cast<size_t>(index)].age : 0;
    };
    const std::uint64_t currentAge = ageAt(current_), secondAge = ageAt(second_);
    quickSort(0, Count() - 1);
    for (int i = 0; i < Count(); ++i) {
        if (currentAge != 0 && entries_[static_cast<size_t>(i)].age == currentAge) current_ = i;
        if (secondAge != 0 && entries_[static_cast<size_t>(i)].age == secondAge) second_ = i;
    }
}

// The comparisons of modes 3, 4, 7 and 8 are not a strict order (texts without a number are
// "equal" to everything); the scans only ever compare with the pivot, which stops them, and
// are bounded by the range besides, so that no comparison can carry them out of the list.
void t_stringlist::quickSort(int low, int high) {
    while (low < high) {
        // The pivot text is copied because the swaps below move entries, the pivot's among them,
        // to other slots.
        const std::string pivot = entries_[static_cast<size_t>(low + (high - low) / 2)].text;
        int i = low, j = high;
        do {
            while (i < high && compare(entries_[static_cast<size_t>(i)].text, pivot) < 0)
                ++i;
            while (j > low && compare(entries_[static_cast<size_t>(j)].text, pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    std::swap(entries_[static_cast<size_t>(i)], entries_[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Recursion handles the left part and the loop continues with the right, so only one side
        // adds stack depth.
        if (low < j) quickSort(low, j);
        low = i;
    }
}

int t_stringlist::ValueAsInteger(int index, int defaultValue) const {
    if (!IsValidIndex(index)) return defaultValue;
    // The text is trimmed before integer parsing; ValueAsReal passes it to ParseNumber as stored.
    return ParseInteger(TrimBlanks(Get(index)), defaultValue);
}

double t_stringlist::ValueAsReal(int index, double defaultValue) const {
    if (!IsValidIndex(index)) return defaultValue;
    return ParseNumber(Get(index), defaultValue);
}

void t_stringlist::SetValueAsReal(int index, double value) {
    Put(index, FormatNumber(kAutomaticDecimals, value));
}

std::string t_stringlist::Join(char separator) const {
    std::string out;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) out += separator;
        out += entries_[i].text;
    }
    return out;
}

void t_stringlist::Split(std::string_view text, char separator) {
    // Pieces pass the option and sort rules, so with trimming, uniqueness or a sort mode the list
    // can end shorter or in another order than the text; current ends where the last piece went.
    Clear();
    for (const std::string& piece : SplitText(text, separator))
        insertWithRules(-1, piece, nullptr, nullptr);
}

int t_stringlist::LoadCommaList(int kind, std::string_view file, std::string_view section,
                                std::string_view key) {
    const t_reginifile store(kind, section, file);
    return LoadCommaList(store, key);
}

int t_stringlist::SaveCommaList(int kind, std::string_view file, std::string_view section,
                                std::string_view key) const {
    t_reginifile store(kind, section, file);
    return SaveCommaList(store, key);
}

int t_stringlist::LoadNumbered(int kind, std::string_view file, std::string_view section,
                               std::string_view keyTemplate) {
    const t_reginifile store(kind, section, file);
    return LoadNumbered(store, keyTemplate);
}

int t_stringlist::SaveNumbered(int kind, std::string_view file, bool eraseFirst,
                               std::string_view section, std::string_view keyTemplate) const {
    t_reginifile store(kind, section, file);
    return SaveNumbered(store, eraseFirst, keyTemplate);
}

int t_stringlist::LoadCommaList(const t_reginifile& store, std::string_view key) {
    Split(store.ReadText(key), ',');
    return Count();
}

int t_stringlist::SaveCommaList(t_reginifile& store, std::string_view key) const {
    int written = 0;
    const std::vector<std::string> texts = Texts();
    // JoinTexts reports through written how many whole texts fit within kMaxListValueLength.
    store.WriteText(key, JoinTexts(texts, ',', kMaxListValueLength, &written));
    return written;
}

int t_stringlist::LoadNumbered(const t_reginifile& store, std::string_view keyTemplate) {
    std::string front, back;
    if (!splitTemplate(keyTemplate, front, back)) return 0;
    Clear();
    int count = -1; // not stored: read until a key is missing or empty
    if (HasOption(kListStoreCount))
        count = std::clamp(store.ReadInteger(metaKey(front, kCountSuffix, back), 0), 0,
                           kMaxNumberedCount);
    if (!HasOption(kListStoreNoItems)) {
        for (int j = 1; count < 0 ? j <= kMaxNumberedCount : j <= count; ++j) {
            const std::optional<std::string> text =
                ReadTextIfPresent(store, front + std::to_string(j) + back);
            // With a stored count a missing key is added as an empty text (refused again when the
            // list trims); without one the first missing or empty key ends the list.
            if (count < 0 && (!text || text->empty())) break;
            insertWithRules(-1, text.value_or(std::string()), nullptr, nullptr);
        }
    }
    if (HasOption(kListStoreSelect))
        current_ = clampIndex(store.ReadInteger(metaKey(front, kSelectSuffix, back), -1));
    return Count();
}

int t_stringlist::SaveNumbered(t_reginifile& store, bool eraseFirst,
                               std::string_view keyTemplate) const {
    std::string front, back;
    if (!splitTemplate(keyTemplate, front, back)) return 0;
    // Erasing removes every key of the section, including keys this list did not write.
    if (eraseFirst) store.EraseSection();
    // The count written is the full Count even when bit 10 keeps the texts out.
    if (HasOption(kListStoreCount)) store.WriteInteger(metaKey(front, kCountSuffix, back), Count());
    int written = 0;
    if (!HasOption(kListStoreNoItems)) {
        for (const Entry& entry : entries_) {
            ++written;
            // Texts are numbered from 1 in list order and cut to kMaxListValueLength characters:
            // template "File?" writes "File1", "File2" and so on.
            store.WriteText(front + std::to_string(written) + back,
                            std::string_view(entry.text).substr(0, kMaxListValueLength));
        }
    }
    if (HasOption(kListStoreSelect))
        store.WriteInteger(metaKey(front, kSelectSuffix, back), current_);
    return written;
}
