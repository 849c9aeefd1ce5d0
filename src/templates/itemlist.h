#pragma once
#include "templates/item.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A sorted, owning list of records with a current selection, unique names and storage in one
// INI section ("Count", "Select", and "Item<i>_<line>" for every line of every record).
class t_itemlist {
public:
    // Sort modes; the negative of a mode sorts the same, descending.
    struct SortMode {
        enum : int {
            Unsorted = 0,
            ByName = 1, // ties by id
            ById = 2,   // ties by name
        };
    };
    // `prototype` is a record of the item class; new records copy its class.
    t_itemlist(std::string fileName, int sortMode, std::unique_ptr<t_item> prototype,
               std::string section);
    virtual ~t_itemlist();
    t_itemlist(const t_itemlist&) = delete;
    t_itemlist& operator=(const t_itemlist&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    t_item* ItemAt(int index) const;
    // which 0: the current record, 1: the record at the second index.
    t_item* Current(int which = 0) const;
    int CurrentIndex() const { return current_; }
    int secondIndex = -1;

    // Exact, case-sensitive name; -1 (none) for an empty name.
    int IndexOfName(const std::string& name) const;
    t_item* FindByName(const std::string& name) const;

    void Select(int index);
    // A new record of the item class, owned by the caller.
    std::unique_ptr<t_item> NewItem(bool withOwner);
    std::unique_ptr<t_item> NewCopyOfCurrent();
    // Takes the record: its index after sorting, or -1 wrong class, -2 empty name, -3 name
    // already present (the record is then discarded and the list unchanged).
    int InsertItem(std::unique_ptr<t_item> record, int position);
    // Removes and frees the record; the current index stays, or moves to the last record.
    void Delete(int index);
    void Clear();

    int ListNames(std::vector<std::string>* names) const;
    void RefreshNames();
    const std::vector<std::string>& Names() const { return names_; }
    void Sort();

    // What Load and Save read and write.
    struct ListPart {
        enum : int { Whole = 0, CurrentIndex = 1 };
    };
    // `storage` is the store kind of the settings accessor (StoreKind).
    void Load(int storage, int mode);
    void Save(int storage, int mode) const;

    const std::string& FileName() const { return fileName_; }
    const std::string& SectionName() const { return section_; }
    t_item& WorkCopy(int which) { return which == 2 ? *work2_ : *work1_; }

    bool autoNumber = false;
    bool skipNameChecks = false;
    std::function<void(t_itemlist&)> OnSelect;
    std::function<void(t_itemlist&, t_item&)> OnNewItem;

protected:
    // Called for every record that loading drops as invalid.
    virtual void RecordDropped(const t_item& record);

private:
    bool sameClass(const t_item& record) const;
    int compare(const t_item& a, const t_item& b) const;

    std::string fileName_;
    int sortMode_;
    std::string section_;
    std::unique_ptr<t_item> prototype_;
    std::unique_ptr<t_item> work1_, work2_;
    std::vector<std::unique_ptr<t_item>> items_;
    std::vector<std::string> names_;
    int current_ = -1;
};
