#pragma once
#include "app/windowplacement.h"
#include "data/nuvfilecontrol.h"

#include <QMainWindow>

#include <memory>

class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;

// The window of one document: File and Edit menus, a top panel and below it the text of the
// measuring record. It owns its controller; closing it asks the controller first and releases
// the document when the window goes.
class t_nuvfilewindow : public QMainWindow, public t_nuvfileview {
    Q_OBJECT
public:
    t_nuvfilewindow(std::unique_ptr<t_nuvfilecontrol> control, QWidget* parent);
    ~t_nuvfilewindow() override;

    // None once the window has closed.
    t_nuvfilecontrol* Control() const { return control_.get(); }
    QPlainTextEdit* Editor() const { return editor_; }
    QWidget* TopPanel() const { return topPanel_; }
    QMenu* FileMenu() const { return fileMenu_; }
    QMenu* EditMenu() const { return editMenu_; }
    // Hidden until a derived window shows it: the file commands Save, Copy, Print and Close,
    // the same commands as in the File menu.
    QToolBar* ToolBar() const { return toolBar_; }

    // The window of a document, when it has one.
    static t_nuvfilewindow* Of(const t_nuvfilecontrol& control);

    void UpdateView(unsigned flags) override;
    void UpdateCaption() override;

    // Copy and print receivers of the File menu; without a print receiver the text is printed.
    std::function<void(t_nuvfilewindow&)> onCopy, onPrint;
    // Fills the window from its document on every update.
    std::function<void(t_nuvfilewindow&)> onUpdate;
    // Replaces the text without making it an edit of the operator.
    void SetText(const QString& text);

protected:
    // Asked before the document's own close question; false keeps the window open.
    virtual bool CanCloseWindow() { return true; }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    QSplitter* Splitter() const { return splitter_; }
    QMenu* MenuAfterFile(); // where a derived window puts its own menu

private:
    void buildMenus();
    void buildToolBar();
    void placeFirstTime();
    // Below and to the right of `previous`; with its size or keeping this window's own.
    void cascadeFrom(const QWidget& previous, bool takeSize);
    void printText();

    std::unique_ptr<t_nuvfilecontrol> control_;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* topPanel_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    t_windowplacement placement_{t_windowplacement::kWithSize | 11};
    bool placed_ = false;
};
