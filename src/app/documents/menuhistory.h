#pragma once
#include "data/filehistory.h"

#include <QObject>

#include <functional>
#include <string>

class QAction;
class QMenu;

// The recently used files as the last items of a menu: a separator, then one item per file,
// newest first, its caption the name shortened to 240 pixels.
class t_menu_history : public QObject {
    Q_OBJECT
public:
    t_menu_history(t_filehistory& files, QObject* parent = nullptr);

    // The items go after the menu's present items; a click hands the file to `clicked`.
    void Attach(QMenu* menu, std::function<void(const std::string&)> clicked);
    void Add(const std::string& name);
    // The file of one of the list's items, empty for any other item.
    std::string FileOf(const QAction* item) const;
    void Rebuild();
    const QList<QAction*>& Items() const { return items_; }

private:
    t_filehistory& files_;
    QMenu* menu_ = nullptr;
    std::function<void(const std::string&)> clicked_;
    QList<QAction*> items_; // the separator and the entries, in menu order
};
