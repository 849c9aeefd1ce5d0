#include "templates/itemhandling.h"

#include "base/textutil.h"
#include "templates/item.h"
#include "templates/itemlist.h"

void t_item_handling::SelectAndShow(int index) {
    if (list_.Count() > 0) {
        list_.Select(index);
        if (const t_item* current = list_.Current()) list_.WorkCopy(1).Assign(*current);
    }
    if (OnShow) OnShow(list_.WorkCopy(1));
}

bool t_item_handling::ApplyToCurrent() {
    t_item* current = list_.Current();
    if (!current) return false;
    t_item& work = list_.WorkCopy(1);
    work.Assign(*current);
    if (OnGetData && !OnGetData(work)) return false;
    current->Assign(work);
    list_.RefreshNames();
    if (OnShow) OnShow(*current);
    return true;
}

bool t_item_handling::ShowCurrent() {
    t_item* current = list_.Current();
    if (!OnShow) return true;
    return current ? OnShow(*current) : false;
}

int t_item_handling::AddFromEdit() {
    t_item& work = list_.WorkCopy(1);
    if (const t_item* current = list_.Current()) work.Assign(*current);
    if (OnGetData && !OnGetData(work)) return -1;
    std::unique_ptr<t_item> record = list_.NewItem(false);
    record->Assign(work);
    const int index = list_.InsertItem(std::move(record), -1);
    if (index < 0) return -2;
    list_.RefreshNames();
    list_.Select(index);
    SelectAndShow(list_.CurrentIndex());
    return index;
}

void t_item_handling::DeleteCurrent() {
    list_.Delete(list_.CurrentIndex());
    list_.RefreshNames();
    SelectAndShow(list_.CurrentIndex());
}

t_item_handling::NameCheck t_item_handling::CheckName(const std::string& rawName) const {
    const std::string name(TrimBlanks(rawName));
    const t_item* current = list_.Current();
    NameCheck check;
    check.unchanged = list_.Count() > 0 && current && current->name == name &&
                      (!OnCompare || OnCompare(*current));
    check.nothingToApply = check.unchanged || list_.Count() == 0;
    check.canApply = !check.nothingToApply && !name.empty() && current && name == current->name;
    check.canAdd = !name.empty() && list_.IndexOfName(name) < 0;
    return check;
}
