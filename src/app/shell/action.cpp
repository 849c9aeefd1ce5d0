#include "app/shell/action.h"

#include "base/messagetext.h"
#include "platform/qt/textcodec.h"

#include <QAction>
#include <QToolButton>

#include <algorithm>

t_action::t_action(QObject* parent) : QObject(parent) {}

namespace {

QString hintOf(QObject* component) {
    if (auto* item = qobject_cast<QAction*>(component)) return item->statusTip();
    if (auto* button = qobject_cast<QToolButton*>(component)) return button->toolTip();
    return {};
}

} // namespace

void t_action::applyHint(QObject* component) const {
    if (auto* item = qobject_cast<QAction*>(component)) {
        item->setStatusTip(hint_);
        item->setToolTip(hint_);
    } else if (auto* button = qobject_cast<QToolButton*>(component)) {
        button->setToolTip(hint_);
        button->setStatusTip(hint_);
    }
}

bool t_action::Link(std::initializer_list<QObject*> components) {
    bool any = false;
    for (QObject* component : components) {
        auto* item = qobject_cast<QAction*>(component);
        auto* button = qobject_cast<QToolButton*>(component);
        if (!item && !button) continue;
        linked_.erase(std::remove(linked_.begin(), linked_.end(), component), linked_.end());
        linked_.push_back(component);
        // A component answers one action: links made before are dropped.
        disconnect(component, nullptr, this, nullptr);
        if (item) {
            item->setEnabled(enabled_);
            connect(item, &QAction::triggered, this, [this, item] { clickedMenuItem(item); });
        } else {
            button->setEnabled(enabled_);
            if (button->isCheckable()) checkable_ = true;
            connect(button, &QToolButton::clicked, this, [this, button] { clickedButton(button); });
        }
        if (!hint_.isEmpty()) {
            applyHint(component);
        } else {
            hint_ = hintOf(component);
            for (QObject* other : linked_)
                applyHint(other);
        }
        any = true;
    }
    if (checkable_)
        for (QObject* component : linked_)
            if (auto* item = qobject_cast<QAction*>(component)) item->setCheckable(true);
    return any;
}

void t_action::SetEnabled(bool enabled) {
    enabled_ = enabled;
    for (QObject* component : linked_) {
        if (auto* item = qobject_cast<QAction*>(component)) item->setEnabled(enabled);
        if (auto* button = qobject_cast<QToolButton*>(component)) button->setEnabled(enabled);
    }
}

void t_action::SetChecked(bool checked) {
    if (!checkable_) return;
    checked_ = checked;
    for (QObject* component : linked_) {
        if (auto* item = qobject_cast<QAction*>(component)) {
            item->setCheckable(true);
            item->setChecked(checked);
        }
        if (auto* button = qobject_cast<QToolButton*>(component)) button->setChecked(checked);
    }
}

void t_action::SetHint(const QString& hint) {
    hint_ = hint;
    for (QObject* component : linked_)
        applyHint(component);
}

void t_action::clickedMenuItem(QAction* item) {
    clicked_ = item;
    // The menu has already toggled the item's check mark.
    if (checkable_) SetChecked(item->isChecked());
    if (handler_) handler_(*this);
}

void t_action::clickedButton(QToolButton* button) {
    clicked_ = button;
    if (checkable_ && button->isCheckable()) SetChecked(button->isChecked());
    if (handler_) handler_(*this);
}

t_action* t_actionlist::Action(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return actions_[static_cast<size_t>(index)].get();
}

t_action* t_actionlist::AddAction(int hintNumber, QAction* menuItem, t_action::Handler handler) {
    auto action = std::make_unique<t_action>();
    if (hintNumber > 0) action->SetHint(platform::qt::toQString(LoadText(hintNumber)));
    action->Link({menuItem});
    action->SetHandler(std::move(handler));
    actions_.push_back(std::move(action));
    return actions_.back().get();
}

t_action* t_actionlist::AddActionWithButton(int hintNumber, QAction* menuItem, bool enabled,
                                            t_action::Handler handler, QToolButton* button) {
    t_action* action = AddAction(hintNumber, menuItem, std::move(handler));
    action->Link({button});
    action->SetEnabled(enabled);
    return action;
}
