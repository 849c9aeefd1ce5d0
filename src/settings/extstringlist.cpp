#include "settings/extstringlist.h"

#include "settings/reginifile.h"

#include <algorithm>

namespace {

// The keys of a list stored item by item (store mode 0).
constexpr char kMaxCountKey[] = "MaxCount";
constexpr char kCountKey[] = "Count";
constexpr char kSelectKey[] = "Select";
constexpr char kItemKeyPrefix[] = "Item";

constexpr char kNumberedTemplate[] = "E?";
constexpr std::uint32_t kHistoryOptions = kListUnique | kListTrim | kListStoreSelect;
// A damaged "Count" of an unlimited list must not make loading run for hours.
constexpr int kMaxStoredCount = 65536;

} // namespace

t_extstringlist::t_extstringlist(int storeMode, int overflowRule, int maximumCount,
                                 std::string_view initialText, std::string_view fileOrBase,
                                 std::string_view section)
    : t_stringlist(kHistoryOptions, kListUnsorted), storeMode_(storeMode),
      overflowRule_(overflowRule), maximumCount_(std::max(0, maximumCount)), file_(fileOrBase),
      section_(section) {
    Load();
    if (!initialText.empty()) Add(initialText);
}

t_extstringlist::~t_extstringlist() {
    if (section_.empty()) return;
    if (storeMode_ == 1) {
        Save();
    } else {
        t_reginifile store(StoreKind::Default, section_, file_);
        store.WriteInteger(kSelectKey, current_);
    }
}

void t_extstringlist::SetMaximum(int count) {
    if (count < 0 || count == maximumCount_) return;
    if (count != 0 && count < Count()) return;
    maximumCount_ = count;
}

int t_extstringlist::OldestIndex() const {
    int found = -1;
    for (int i = 0; i < Count(); ++i)
        if (found < 0 || ageOf(i) < ageOf(found)) found = i;
    return found;
}

int t_extstringlist::NewestIndex() const {
    int found = -1;
    for (int i = 0; i < Count(); ++i)
        if (found < 0 || ageOf(i) > ageOf(found)) found = i;
    return found;
}

void t_extstringlist::removeForOverflow() {
    switch (overflowRule_) {
    case kRemoveFirst:
        Delete(0);
        break;
    case kRemoveLast:
        Delete(Count() - 1);
        break;
    default:
        Delete(OldestIndex());
        break;
    }
}

int t_extstringlist::insertWithRules(int index, std::string_view text,
                                     std::unique_ptr<t_listobject> owned, t_listobject* reference) {
    const int existing = IndexOf(text);
    if (existing >= 0) {
        entries_[static_cast<size_t>(existing)].age = nextAge();
        current_ = existing;
        return existing;
    }
    if (normalized(text).empty()) return -1;
    while (maximumCount_ > 0 && Count() >= maximumCount_)
        removeForOverflow();
    return t_stringlist::insertWithRules(index, text, std::move(owned), reference);
}

void t_extstringlist::Load() {
    if (section_.empty()) return;
    if (storeMode_ == 1) {
        LoadNumbered(StoreKind::Default, file_, section_, kNumberedTemplate);
        return;
    }
    Clear();
    const t_reginifile store(StoreKind::Default, section_, file_);
    int count = std::clamp(store.ReadInteger(kCountKey, 0), 0, kMaxStoredCount);
    if (maximumCount_ > 0) count = std::min(count, maximumCount_);
    for (int i = 0; i < count; ++i)
        Add(store.ReadText(kItemKeyPrefix + std::to_string(i)));
    current_ = clampIndex(store.ReadInteger(kSelectKey, -1));
}

void t_extstringlist::Save() const {
    if (section_.empty()) return;
    if (storeMode_ == 1) {
        SaveNumbered(StoreKind::Default, file_, true, section_, kNumberedTemplate);
        return;
    }
    t_reginifile store(StoreKind::Default, section_, file_);
    store.EraseSection();
    store.WriteInteger(kMaxCountKey, maximumCount_);
    store.WriteInteger(kCountKey, Count());
    for (int i = 0; i < Count(); ++i)
        store.WriteText(kItemKeyPrefix + std::to_string(i), Get(i));
    store.WriteInteger(kSelectKey, current_);
}
