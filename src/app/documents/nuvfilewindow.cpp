#include "app/documents/nuvfilewindow.h"

#include "app/shell/toolbaricons.h"
#include "base/messagetext.h"
#include "controls/printservice.h"
#include "platform/qt/mnemonic.h"
#include "platform/qt/textcodec.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

using platform::qt::toQString;

t_nuvfilewindow::t_nuvfilewindow(std::unique_ptr<t_nuvfilecontrol> control, QWidget* parent)
    : QMainWindow(parent, Qt::Window), control_(std::move(control)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("NUVFileWindow"));
    control_->SetView(this);

    toolBar_ = addToolBar(QStringLiteral("ToolBar"));
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->hide();

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("ClientPanel"));
    topPanel_ = new QWidget(splitter_);
    topPanel_->setObjectName(QStringLiteral("TopPanel"));
    topPanel_->setMinimumHeight(2);
    editor_ = new QPlainTextEdit(splitter_);
    editor_->setObjectName(QStringLiteral("Edit_ASCII"));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    setCentralWidget(splitter_);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        if (control_ && control_->List()) control_->List()->topPanelHeight = topPanel_->height();
    });

    buildMenus();
    buildToolBar();
    UpdateCaption();
    resize(720, 560);
}

t_nuvfilewindow::~t_nuvfilewindow() {
    if (control_) control_->SetView(nullptr);
}

t_nuvfilewindow* t_nuvfilewindow::Of(const t_nuvfilecontrol& control) {
    return dynamic_cast<t_nuvfilewindow*>(control.View());
}

void t_nuvfilewindow::buildMenus() {
    auto add = [this](QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& key, auto slot) {
        auto* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    fileMenu_ = menuBar()->addMenu(toQString(CommonWord(51, "&")));
    fileMenu_->setObjectName(QStringLiteral("CMFile"));
    add(fileMenu_, "CMFileSave", toQString(CommonWord(54, "&")), QKeySequence::Save, [this] {
        if (!control_) return;
        control_->Save(control_->FileName(), false, false);
        control_->Notify(t_nuvfilecontrol::kNameChanged, 0);
    });
    add(fileMenu_, "CMFileSaveAs", toQString(CommonWord(55, "", "...")),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] {
            if (!control_) return;
            control_->Save(control_->FileName(), true, false);
            control_->Notify(t_nuvfilecontrol::kNameChanged, 0);
        });
    fileMenu_->addSeparator();
    add(fileMenu_, "CMFileCopy", toQString(CommonWord(56)), {}, [this] {
        if (onCopy) onCopy(*this);
    });
    add(fileMenu_, "CMFilePrint", toQString(CommonWord(57, "&", "...")), QKeySequence::Print,
        [this] {
            if (onPrint)
                onPrint(*this);
            else
                printText();
        });
    fileMenu_->addSeparator();
    add(fileMenu_, "CMFileClose", toQString(CommonWord(8)), QKeySequence(Qt::CTRL | Qt::Key_W),
        [this] { close(); });

    editMenu_ = menuBar()->addMenu(toQString(CommonWord(91, "&")));
    editMenu_->setObjectName(QStringLiteral("CMEdit"));
    add(editMenu_, "CMEditUndo", toQString(CommonWord(92)), QKeySequence::Undo,
        [this] { editor_->undo(); });
    editMenu_->addSeparator();
    add(editMenu_, "CMEditCut", toQString(CommonWord(93)), QKeySequence::Cut,
        [this] { editor_->cut(); });
    add(editMenu_, "CMEditCopy", toQString(CommonWord(94)), QKeySequence::Copy,
        [this] { editor_->copy(); });
    add(editMenu_, "CMEditPaste", toQString(CommonWord(95)), QKeySequence::Paste,
        [this] { editor_->paste(); });
    add(editMenu_, "CMEditDelete", toQString(CommonWord(96)), {}, [this] {
        if (editor_->textCursor().hasSelection()) editor_->textCursor().removeSelectedText();
    });
    editMenu_->addSeparator();
    add(editMenu_, "CMEditSelectAll", toQString(CommonWord(97)), QKeySequence::SelectAll,
        [this] { editor_->selectAll(); });
}

void t_nuvfilewindow::buildToolBar() {
    struct Tool {
        const char* action;
        int hint;
        ToolIcon icon;
    };
    // The buttons trigger the menu's own commands, so both always do the same.
    const Tool tools[] = {{"CMFileSave", 54, ToolIcon::Save},
                          {"CMFileCopy", 56, ToolIcon::Copy},
                          {"CMFilePrint", 57, ToolIcon::Print},
                          {"CMFileClose", 8, ToolIcon::Close}};
    for (const Tool& tool : tools) {
        auto* action = fileMenu_->findChild<QAction*>(QString::fromLatin1(tool.action));
        if (!action) continue;
        action->setIcon(ToolBarIcon(tool.icon));
        action->setToolTip(toQString(CommonWord(tool.hint)));
        toolBar_->addAction(action);
        toolBar_->widgetForAction(action)->setObjectName(QStringLiteral("TB") +
                                                         QString::fromLatin1(tool.action + 2));
    }
}

void t_nuvfilewindow::printText() {
    QFont font(QStringLiteral("Liberation Mono"), 12);
    font.setStyleHint(QFont::Monospace);
    PrintTextLines(editor_->toPlainText().split(QLatin1Char('\n')), font, this);
}

void t_nuvfilewindow::UpdateView(unsigned) {
    if (onUpdate) onUpdate(*this);
    update();
}

void t_nuvfilewindow::SetText(const QString& text) {
    editor_->setPlainText(text);
    editor_->document()->setModified(false);
}

void t_nuvfilewindow::UpdateCaption() {
    if (!control_) return;
    const QString subtitle = control_->IsUnnamed()
                                 ? toQString(control_->Caption())
                                 : QFile::decodeName(control_->FileName().c_str());
    // "[*]" is where Qt puts the changed mark (and where the desktop looks for it).
    setWindowTitle(subtitle + QStringLiteral("[*]"));
    setWindowModified(control_->IsChanged());
}

void t_nuvfilewindow::showEvent(QShowEvent* event) {
    // The menus of the derived windows are all there now: each gets its mnemonics.
    platform::qt::AddMnemonics(*menuBar());
    if (!placed_) {
        placed_ = true;
        placeFirstTime();
    }
    QMainWindow::showEvent(event);
}

void t_nuvfilewindow::placeFirstTime() {
    t_nuvfilelist* list = control_ ? control_->List() : nullptr;
    // The window that was active before this one: the new document is made the active one
    // before its window shows.
    t_nuvfilewindow* previous = nullptr;
    if (list) {
        t_nuvfilecontrol* before =
            list->Active() != control_.get() ? list->Active() : list->Previous();
        if (before && before != control_.get()) previous = Of(*before);
    }
    int panel = list ? list->topPanelHeight : -1;
    if (previous && previous->isVisible()) {
        cascadeFrom(*previous, true);
        panel = std::max(2, previous->topPanel_->height());
        if (list) list->topPanelHeight = panel;
    } else if (!placement_.Restore(*this) && parentWidget() && parentWidget()->isVisible()) {
        // Nothing stored: over the main window, where a cascade of further documents starts.
        cascadeFrom(*parentWidget()->window(), false);
    }
    // Nothing remembered yet: the top panel as high as what it holds.
    if (panel < 0) panel = std::max(2, topPanel_->sizeHint().height());
    const int total = std::max(splitter_->height(), height());
    splitter_->setSizes({std::max(2, panel), std::max(1, total - std::max(2, panel))});
    KeepOnScreenOnceFramed(*this);
}

void t_nuvfilewindow::cascadeFrom(const QWidget& previous, bool takeSize) {
    // Below and to the right of the active window, so that both title bars can be reached.
    // Where the screen ends the new window is smaller; where that would leave it less than
    // half the screen, the cascade starts again at the screen's top-left corner.
    const QMargins frame = t_windowplacement::FrameMargins(previous);
    const int step = std::max(frame.top(), 16);
    const QRect from = previous.geometry().marginsAdded(frame);
    const QRect screen = t_windowplacement::ScreenArea(from);
    const QSize size = takeSize ? from.size() : geometry().marginsAdded(frame).size();
    QRect next(from.topLeft() + QPoint(step, step * 3 / 2), size);
    if (!screen.contains(next)) {
        const QRect shrunk = next.intersected(screen);
        if (shrunk.topLeft() == next.topLeft() && shrunk.width() >= screen.width() / 2 &&
            shrunk.height() >= screen.height() / 2)
            next = shrunk;
        else
            next.moveTopLeft(screen.topLeft());
    }
    resize(next.size().shrunkBy(frame));
    t_windowplacement::PlaceFrame(*this, next.topLeft());
}

QMenu* t_nuvfilewindow::MenuAfterFile() {
    auto* menu = new QMenu(this);
    menuBar()->insertMenu(editMenu_->menuAction(), menu);
    return menu;
}

void t_nuvfilewindow::closeEvent(QCloseEvent* event) {
    if (!CanCloseWindow() || (control_ && !control_->CanClose())) {
        event->ignore();
        return;
    }
    placement_.Save(*this);
    QWidget* owner = parentWidget();
    std::unique_ptr<t_nuvfilecontrol> control = std::move(control_);
    if (control) {
        const bool last = control->List() && control->List()->Count() == 1;
        control->SetView(nullptr);
        control->WindowClosed();
        // Released now, not with the window later: the document list must not count it.
        control.reset();
        if (last && owner) owner->show();
    }
    event->accept();
}

void t_nuvfilewindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && control_) {
        if (editor_->isVisible() && editor_->isEnabled()) editor_->setFocus();
        if (control_->List()) control_->List()->SetActive(control_.get(), true);
    }
    QMainWindow::changeEvent(event);
}
