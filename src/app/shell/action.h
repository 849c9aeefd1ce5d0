#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QToolButton;

// One command reached from a menu item and a tool button: one handler, and one enabled,
// checked and hint state that every linked component shows.
class t_action : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(t_action& action)>;

    explicit t_action(QObject* parent = nullptr);

    // Links menu items (QAction) and tool buttons (QToolButton); a component linked before is
    // moved to the end. Other objects are skipped. True when any was linked.
    bool Link(std::initializer_list<QObject*> components);
    void SetEnabled(bool enabled);
    // Only a checkable action takes it (one linked to a checkable tool button).
    void SetChecked(bool checked);
    void SetHint(const QString& hint);
    void SetHandler(Handler handler) { handler_ = std::move(handler); }
    void SetCheckable(bool checkable) { checkable_ = checkable; }

    bool enabled() const { return enabled_; }
    bool checkable() const { return checkable_; }
    bool checked() const { return checked_; }
    const QString& hint() const { return hint_; }
    // The menu item or tool button that was clicked last.
    QObject* clickedComponent() const { return clicked_; }
    const std::vector<QObject*>& linked() const { return linked_; }

private:
    void clickedMenuItem(QAction* item);
    void clickedButton(QToolButton* button);
    void applyHint(QObject* component) const;

    std::vector<QObject*> linked_;
    bool enabled_ = true;
    bool checkable_ = false;
    bool checked_ = false;
    QString hint_;
    QObject* clicked_ = nullptr;
    Handler handler_;
};

// The actions of one window, owned by it.
class t_actionlist : public QObject {
    Q_OBJECT
public:
    explicit t_actionlist(QObject* parent = nullptr) : QObject(parent) {}

    // nullptr when out of range.
    t_action* Action(int index) const;
    int Count() const { return static_cast<int>(actions_.size()); }
    // A hint text number above 0 gives the action its hint from the message texts.
    t_action* AddAction(int hintNumber, QAction* menuItem, t_action::Handler handler);
    t_action* AddActionWithButton(int hintNumber, QAction* menuItem, bool enabled,
                                  t_action::Handler handler, QToolButton* button);

private:
    std::vector<std::unique_ptr<t_action>> actions_;
};
