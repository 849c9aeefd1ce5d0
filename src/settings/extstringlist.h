#pragma once
#include "settings/stringlist.h"

#include <string>
#include <string_view>

// A bounded history list (recently used names, input histories): unique, trimmed texts with
// the current index kept in the store. It remembers the order in which texts arrived; adding
// a text that is already there makes it the newest without moving it in the list, and adding
// a new text to a full list first removes one entry by the overflow rule.
//
// Store mode 0 keeps "MaxCount", "Count", "Item0", "Item1", … and "Select" in its section;
// store mode 1 keeps numbered keys "E1", "E2", … and "E-Select". The list is loaded when it
// is created. On destruction store mode 1 saves the whole list and store mode 0 the current
// index (the owner saves a mode-0 list itself with Save).
class t_extstringlist : public t_stringlist {
public:
    enum Overflow { kRemoveOldest = 0, kRemoveFirst = 1, kRemoveLast = 2 };

    // An empty section means no store. A non-empty initial text is added after loading.
    // `fileOrBase` is the INI file (the default store kind is used; empty: the main settings).
    t_extstringlist(int storeMode, int overflowRule, int maximumCount, std::string_view initialText,
                    std::string_view fileOrBase, std::string_view section);
    ~t_extstringlist() override;

    int MaximumCount() const { return maximumCount_; }
    // Ignored when it equals the current maximum, or when it is below the number of texts
    // (0, unlimited, is always taken).
    void SetMaximum(int count);
    int OverflowRule() const { return overflowRule_; }
    int StoreMode() const { return storeMode_; }

    // The index of the text that arrived first (oldest) and last (newest); -1 when empty.
    int OldestIndex() const;
    int NewestIndex() const;

    // The whole list. Loading takes at most the maximum count of texts (the creator's
    // maximum binds; the stored "MaxCount" only documents the file).
    void Load();
    void Save() const;

protected:
    int insertWithRules(int index, std::string_view text, std::unique_ptr<t_listobject> owned,
                        t_listobject* reference) override;

private:
    void removeForOverflow();
    std::uint64_t ageOf(int index) const { return entries_[static_cast<size_t>(index)].age; }

    int storeMode_;
    int overflowRule_;
    int maximumCount_;
    std::string file_;
    std::string section_;
};
