#include "data/filehistory.h"

#include "base/messagetext.h"
#include "settings/reginifile.h"

#include <algorithm>

namespace {
constexpr char kSection[] = "File-History";
} // namespace

t_filehistory::t_filehistory(std::string file) : file_(std::move(file)) {}

void t_filehistory::Add(const std::string& name) {
    if (name.empty()) return;
    entries_.erase(std::remove(entries_.begin(), entries_.end(), name), entries_.end());
    entries_.insert(entries_.begin(), name);
    if (static_cast<int>(entries_.size()) > maximum_)
        entries_.resize(static_cast<size_t>(maximum_));
    Save();
}

void t_filehistory::Remove(const std::string& name) {
    const auto before = entries_.size();
    entries_.erase(std::remove(entries_.begin(), entries_.end(), name), entries_.end());
    if (entries_.size() != before) Save();
}

void t_filehistory::Load() {
    t_reginifile store(StoreKind::IniFile, kSection, file_);
    maximum_ = store.ReadInteger("MaxCount", kDefaultMaximum, 16, 1);
    const int count = store.ReadInteger("Count", 0, maximum_, 0);
    entries_.clear();
    for (int i = 0; i < count; ++i) {
        std::string entry = store.ReadText(FormatString("Item%d", {i}));
        if (!entry.empty() && std::find(entries_.begin(), entries_.end(), entry) == entries_.end())
            entries_.push_back(std::move(entry));
    }
}

void t_filehistory::Save() const {
    t_reginifile store(StoreKind::IniFile, kSection, file_);
    store.EraseSection();
    if (maximum_ != kDefaultMaximum) store.WriteInteger("MaxCount", maximum_);
    store.WriteInteger("Count", static_cast<int>(entries_.size()));
    for (size_t i = 0; i < entries_.size(); ++i)
        store.WriteText(FormatString("Item%d", {static_cast<int>(i)}), entries_[i]);
    store.WriteInteger("Select", 0);
}
