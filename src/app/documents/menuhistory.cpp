#include "app/documents/menuhistory.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>

namespace {
constexpr int kCaptionWidth = 240;
}

t_menu_history::t_menu_history(t_filehistory& files, QObject* parent)
    : QObject(parent), files_(files) {}

void t_menu_history::Attach(QMenu* menu, std::function<void(const std::string&)> clicked) {
    menu_ = menu;
    clicked_ = std::move(clicked);
    Rebuild();
}

void t_menu_history::Add(const std::string& name) {
    files_.Add(name);
    Rebuild();
}

std::string t_menu_history::FileOf(const QAction* item) const {
    // The first of the items is the separator.
    const auto index = items_.indexOf(const_cast<QAction*>(item)) - 1;
    const auto& entries = files_.Entries();
    if (index < 0 || index >= static_cast<int>(entries.size())) return {};
    return entries[static_cast<size_t>(index)];
}

void t_menu_history::Rebuild() {
    if (!menu_) return;
    for (QAction* item : items_) {
        if (!item) continue;
        menu_->removeAction(item);
        item->deleteLater();
    }
    items_.clear();
    if (files_.Entries().empty()) return;
    if (!menu_->actions().isEmpty())
        items_ << menu_->addSeparator();
    else
        items_ << nullptr; // keeps FileOf's counting alike
    const QFontMetrics metrics(menu_->font());
    for (const std::string& entry : files_.Entries()) {
        const QString name = QFile::decodeName(entry.c_str());
        QAction* item = menu_->addAction(metrics.elidedText(name, Qt::ElideMiddle, kCaptionWidth));
        item->setToolTip(name);
        item->setStatusTip(name);
        item->setObjectName(QStringLiteral("FileHistoryItem"));
        connect(item, &QAction::triggered, this, [this, item] {
            const std::string file = FileOf(item);
            if (!file.empty() && clicked_) clicked_(file);
        });
        items_ << item;
    }
}
