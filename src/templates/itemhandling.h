#pragma once
#include <functional>
#include <string>

class t_item;
class t_itemlist;

// Lets an editing dialog work on a copy of the current record of a list and apply it, add it
// as a new record or delete the current one.
class t_item_handling {
public:
    explicit t_item_handling(t_itemlist& list) : list_(list) {}

    // Fills the record from the dialog and validates it; false refuses.
    std::function<bool(t_item&)> OnGetData;
    // Shows the record in the dialog.
    std::function<bool(t_item&)> OnShow;
    // True when the dialog shows the same data as the record.
    std::function<bool(const t_item&)> OnCompare;

    void SelectAndShow(int index);
    bool ApplyToCurrent();
    bool ShowCurrent();
    // The new record's index; -1 when the dialog refused its data, -2 when the list did.
    int AddFromEdit();
    void DeleteCurrent();

    struct NameCheck {
        bool unchanged = false;      // the current record, with this name and the same data
        bool nothingToApply = false; // unchanged, or the list is empty
        bool canApply = false;       // something to apply to the current record of this name
        bool canAdd = false;         // a new name
    };
    NameCheck CheckName(const std::string& name) const;

private:
    t_itemlist& list_;
};
