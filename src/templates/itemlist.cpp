#include "templates/itemlist.h"

#include "base/log.h"
#include "base/messagetext.h"
#include "base/textutil.h"
#include "settings/reginifile.h"
#include "settings/valuetext.h"

#include <algorithm>
#include <optional>
#include <typeinfo>

namespace {

// The keys of a list in its section; line j of record i is "Item<i>_<j>".
constexpr char kCountKey[] = "Count";
constexpr char kSelectKey[] = "Select";
constexpr char kItemLineKey[] = "Item%d_%d";

// A damaged "Count" (a stray digit, a number typed over) must not make the program create and
// hold millions of empty records. Records are numbered without gaps when the program writes
// them; a hand-edited file may have a few. So reading ends after this many missing records in
// a row, and at most this many records are read at all.
constexpr int kMaxMissingInRow = 100;
constexpr int kMaxRecords = 10000;

} // namespace

t_itemlist::t_itemlist(std::string fileName, int sortMode, std::unique_ptr<t_item> prototype,
                       std::string section)
    : fileName_(std::move(fileName)), sortMode_(sortMode), section_(std::move(section)),
      prototype_(std::move(prototype)) {
    work1_ = NewItem(false);
    work2_ = NewItem(false);
}

t_itemlist::~t_itemlist() = default;

t_item* t_itemlist::ItemAt(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

t_item* t_itemlist::Current(int which) const {
    if (which == 0) return ItemAt(current_);
    if (which == 1) return ItemAt(secondIndex);
    return nullptr;
}

int t_itemlist::IndexOfName(const std::string& name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)]->name == name) return i;
    return -1;
}

t_item* t_itemlist::FindByName(const std::string& name) const {
    return ItemAt(IndexOfName(name));
}

void t_itemlist::Select(int index) {
    if (index == current_) return;
    if (index >= 0 && index < Count())
        current_ = index;
    else
        current_ = std::clamp(current_, Count() > 0 ? 0 : -1, Count() - 1);
    if (OnSelect) OnSelect(*this);
}

std::unique_ptr<t_item> t_itemlist::NewItem(bool withOwner) {
    std::unique_ptr<t_item> record = prototype_->NewOfSameClass();
    if (withOwner) record->owner = this;
    if (OnNewItem) OnNewItem(*this, *record);
    return record;
}

std::unique_ptr<t_item> t_itemlist::NewCopyOfCurrent() {
    std::unique_ptr<t_item> record = NewItem(true);
    if (const t_item* current = Current()) record->Assign(*current);
    return record;
}

bool t_itemlist::sameClass(const t_item& record) const {
    const t_item& prototype = *prototype_;
    return typeid(record) == typeid(prototype);
}

int t_itemlist::InsertItem(std::unique_ptr<t_item> record, int position) {
    if (!record || !sameClass(*record)) return -1;
    const std::string trimmed(TrimBlanks(record->name));
    if (!skipNameChecks) {
        if (trimmed.empty()) return -2;
        if (IndexOfName(trimmed) >= 0) return -3;
    }
    record->name = trimmed;
    if (autoNumber) {
        int largest = 0;
        for (const auto& item : items_)
            largest = std::max<int>(largest, item->id);
        record->id = static_cast<std::uint16_t>(largest + 1);
    }
    t_item* inserted = record.get();
    if (position < 0 || position == Count()) {
        items_.push_back(std::move(record));
    } else if (position > Count()) {
        items_.push_back(std::move(record));
        current_ = Count() - 1;
    } else {
        items_.insert(items_.begin() + position, std::move(record));
        if (current_ >= position) ++current_; // the current record stays current
    }
    Sort();
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)].get() == inserted) return i;
    return -1;
}

void t_itemlist::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    if (current_ >= Count()) current_ = Count() - 1;
}

void t_itemlist::Clear() {
    items_.clear();
    current_ = -1;
    secondIndex = -1;
}

int t_itemlist::ListNames(std::vector<std::string>* names) const {
    if (!names) return -1;
    for (const auto& item : items_)
        names->push_back(item->name);
    return Count();
}

void t_itemlist::RefreshNames() {
    names_.clear();
    ListNames(&names_);
}

int t_itemlist::compare(const t_item& a, const t_item& b) const {
    const int byName = CompareIgnoringCase(a.name, b.name);
    const int byId = a.id == b.id ? 0 : (a.id < b.id ? -1 : 1);
    int result = 0;
    switch (std::abs(sortMode_)) {
    case SortMode::ByName:
        result = byName != 0 ? byName : byId;
        break;
    case SortMode::ById:
        result = byId != 0 ? byId : byName;
        break;
    default:
        return 0;
    }
    return sortMode_ < 0 ? -result : result;
}

void t_itemlist::Sort() {
    if (sortMode_ == SortMode::Unsorted || items_.empty()) return;
    const t_item* current = Current();
    std::sort(items_.begin(), items_.end(),
              [this](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
    if (!current) return;
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)].get() == current) current_ = i;
}

void t_itemlist::RecordDropped(const t_item& record) {
    LogLine(FormatString("%s: record \"%s\" of section [%s] is not usable and was dropped",
                         {fileName_, record.name, section_}));
}

void t_itemlist::Load(int storage, int mode) {
    t_reginifile ini(storage, section_, fileName_);
    if (mode == ListPart::CurrentIndex) {
        Select(ini.ReadInteger(kSelectKey, -1));
        return;
    }
    if (mode != ListPart::Whole) return;
    Clear();
    const int count = ini.ReadInteger(kCountKey, 0);
    int missingInRow = 0, i = 0;
    for (; i < count && i < kMaxRecords && missingInRow < kMaxMissingInRow; ++i) {
        const std::optional<std::string> first =
            ReadTextIfPresent(ini, FormatString(kItemLineKey, {i, 1}));
        missingInRow = first ? 0 : missingInRow + 1;
        if (!first) continue; // it would have no name, and be dropped below
        std::unique_ptr<t_item> record = NewItem(true);
        record->SetLine(0, *first);
        for (int j = 1; j < record->LineCount(); ++j) // SetLine may change the line count
            record->SetLine(j, ini.ReadText(FormatString(kItemLineKey, {i, j + 1})));
        if (record->AcceptLoaded()) items_.push_back(std::move(record));
    }
    if (i < count)
        LogLine(FormatString("%s: section [%s] names %d records; reading stopped at record %d",
                             {fileName_, section_, count, i}));
    if (!items_.empty()) current_ = 0;
    Select(ini.ReadInteger(kSelectKey, -1));
    const t_item* current = Current();
    for (int i = Count() - 1; i >= 0; --i) {
        if (items_[static_cast<size_t>(i)]->IsValid(1)) continue;
        RecordDropped(*items_[static_cast<size_t>(i)]);
        items_.erase(items_.begin() + i);
    }
    current_ = -1;
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)].get() == current) current_ = i;
    if (current_ < 0 && !items_.empty()) current_ = 0;
    Sort();
}

void t_itemlist::Save(int storage, int mode) const {
    t_reginifile ini(storage, section_, fileName_);
    if (mode == ListPart::CurrentIndex) {
        ini.WriteInteger(kSelectKey, current_);
        return;
    }
    if (mode != ListPart::Whole) return;
    ini.EraseSection();
    ini.WriteInteger(kCountKey, Count());
    ini.WriteInteger(kSelectKey, current_);
    for (int i = 0; i < Count(); ++i) {
        const t_item& record = *items_[static_cast<size_t>(i)];
        for (int j = 0; j < record.LineCount(); ++j) {
            ini.WriteText(FormatString(kItemLineKey, {i, j + 1}), record.GetLine(j));
            record.AfterSave();
        }
    }
}
