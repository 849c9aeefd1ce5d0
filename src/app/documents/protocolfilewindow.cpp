#include "app/documents/protocolfilewindow.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "controls/numericedit.h"
#include "controls/printservice.h"
#include "platform/qt/textcodec.h"
#include "records/protocoleditor.h"
#include "records/protocolentry.h"
#include "records/protocolentrylist.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {
QString item(int number, int index) {
    return toQString(LoadText(number, index)).trimmed();
}
} // namespace

T_nuvprotocolfilewindow2::T_nuvprotocolfilewindow2(std::unique_ptr<t_nuvfilecontrol> control,
                                                   Record record, QWidget* parent)
    : t_nuvfilewindow(std::move(control), parent), record_(std::move(record)) {
    setObjectName(QStringLiteral("T_nuvprotocolfilewindow2"));
    buildRecordMenu();
    buildPanel();
    connect(Editor(), &QPlainTextEdit::textChanged, this, [this] {
        if (showing_) return;
        if (t_protocoleditor* editor = record_.editor())
            editor->TextChanged(fromQString(Editor()->toPlainText()));
    });
    renewEnabling();
}

void T_nuvprotocolfilewindow2::buildRecordMenu() {
    recordMenu_ = MenuAfterFile();
    recordMenu_->setTitle(toQString(CommonWord(61, "&")));
    recordMenu_->setObjectName(QStringLiteral("CMRecord"));
    auto add = [this](const char* name, const QString& caption, auto slot) {
        QAction* action = recordMenu_->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
    };
    add("CMRecordUpdate", toQString(CommonWord(63)), [this] { UpdateRecord(); });
    add("CMRecordSaveText", toQString(CommonWord(47, "", "...")), [this] { SaveRecordAsText(); });
    add("CMRecordPrint", toQString(CommonWord(57, "", "...")), [this] {
        QFont font(QStringLiteral("Liberation Mono"), 12);
        font.setStyleHint(QFont::Monospace);
        PrintTextLines(Editor()->toPlainText().split(QLatin1Char('\n')), font, this);
    });
    recordMenu_->addSeparator();
    add("CMRecordRestoreTemplate", toQString(CommonWord(64)), [this] {
        if (t_protocoleditor* editor = record_.editor()) editor->RestoreTemplate();
        showEditorText();
    });
    add("CMRecordLoadTemplate", toQString(CommonWord(65, "", "...")), [this] { LoadTemplate(); });
    add("CMRecordSaveTemplate", toQString(CommonWord(66)), [this] { SaveTemplate(false); });
    add("CMRecordSaveTemplateAs", toQString(CommonWord(66, "", " as...")),
        [this] { SaveTemplate(true); });
    add("CMRecordEditTemplate", item(8589, 8), [this] { EditTemplate(); });
}

void T_nuvprotocolfilewindow2::buildPanel() {
    panel_ = new QWidget(Splitter());
    panel_->setObjectName(QStringLiteral("WildcardPanel"));
    auto* layout = new QVBoxLayout(panel_);
    layout->addWidget(new QLabel(item(8587, 1), panel_));
    wildcards_ = new QListWidget(panel_);
    wildcards_->setObjectName(QStringLiteral("WildcardList"));
    layout->addWidget(wildcards_, 1);

    auto* form = new QFormLayout;
    auto field = [this](const char* name, int minimum, int maximum, int value) {
        auto* f = new T_LongEdit(panel_);
        f->setObjectName(QString::fromLatin1(name));
        f->SetRange(value, minimum, 1, maximum);
        f->setMinimumWidth(70);
        connect(f, &T_CountEdit::valueChanged, this, [this] { recomputeWildcard(); });
        connect(f, &QLineEdit::textEdited, this, [this] { recomputeWildcard(); });
        return f;
    };
    length_ = field("FieldLength", 0, 255, 0);
    decimals_ = field("Decimals", -1, 4, -1);
    index_ = field("WildcardIndex", 0, 255, 0);
    index_->setEnabled(false); // no entry of this program takes an index in parentheses
    leftAligned_ = new QCheckBox(item(8589, 7), panel_);
    leftAligned_->setObjectName(QStringLiteral("LeftAligned"));
    wildcard_ = new QLineEdit(panel_);
    wildcard_->setObjectName(QStringLiteral("WildcardText"));
    wildcard_->setReadOnly(true);
    form->addRow(item(8588, 1), length_);
    form->addRow(QString(), leftAligned_);
    form->addRow(item(8588, 2), decimals_);
    form->addRow(item(8588, 3), index_);
    form->addRow(item(8588, 4), wildcard_);
    layout->addLayout(form);

    // The buttons two by two, so that the wildcard list keeps the height.
    auto* buttons = new QGridLayout;
    layout->addLayout(buttons);
    auto button = [this, buttons](const char* name, const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, panel_);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        const int n = buttons->count();
        buttons->addWidget(b, n / 2, n % 2);
        return b;
    };
    setButton_ = button("SetWildcard", item(8589, 3), [this] { SetWildcard(); });
    newPageButton_ = button("NewPage", item(8589, 6), [this] { NewPage(); });
    updateButton_ = button("UpdateText", item(8587, 3), [this] {
        t_protocoleditor* editor = record_.editor();
        if (!editor) return;
        if (editor->TemplateMode())
            editor->Update();
        else
            editor->RestoreTemplate();
        showEditorText();
    });
    button("LoadTemplate", item(8589, 1), [this] { LoadTemplate(); });
    saveButton_ = button("SaveTemplate", item(8589, 2), [this] { SaveTemplate(false); });
    saveAsButton_ = button("SaveTemplateAs", item(8589, 2) + QStringLiteral(" as..."),
                           [this] { SaveTemplate(true); });
    auto* sizeRow = new QHBoxLayout;
    fontSize_ = new T_LongEdit(panel_);
    fontSize_->setObjectName(QStringLiteral("FontSize"));
    fontSize_->SetRange(Editor()->font().pointSize() > 0 ? Editor()->font().pointSize() : 10, 6, 1,
                        20);
    connect(fontSize_, &T_CountEdit::valueChanged, this, [this] {
        QFont font = Editor()->font();
        font.setPointSize(fontSize_->GetValue());
        Editor()->setFont(font);
    });
    sizeRow->addWidget(new QLabel(item(8589, 5), panel_));
    sizeRow->addWidget(fontSize_);
    layout->addLayout(sizeRow);
    templateName_ = new QLabel(panel_);
    templateName_->setObjectName(QStringLiteral("TemplateName"));
    templateName_->setWordWrap(true);
    layout->addWidget(new QLabel(item(8589, 4), panel_));
    layout->addWidget(templateName_);
    auto* close = new QPushButton(toQString(CommonWord(8)), panel_);
    close->setObjectName(QStringLiteral("CloseEditing"));
    connect(close, &QPushButton::clicked, this, [this] { CloseEditing(); });
    layout->addWidget(close);

    connect(wildcards_, &QListWidget::currentRowChanged, this, [this] {
        leftAligned_->setChecked(false);
        recomputeWildcard();
    });
    connect(leftAligned_, &QCheckBox::toggled, this, [this] { recomputeWildcard(); });
    // The panel sits beside the text, hidden until the template is edited.
    beside_ = new QSplitter(Qt::Horizontal, Splitter());
    auto* beside = beside_;
    beside->addWidget(Editor());
    beside->addWidget(panel_);
    beside->setStretchFactor(0, 1);
    panel_->hide();
}

void T_nuvprotocolfilewindow2::showEditorText() {
    t_protocoleditor* editor = record_.editor();
    showing_ = true;
    SetText(editor ? toQString(editor->Shown()) : QString());
    showing_ = false;
    if (editor)
        templateName_->setText(
            toQString(editor->Template().FileName()).section(QLatin1Char('/'), -1));
    renewEnabling();
}

void T_nuvprotocolfilewindow2::UpdateView(unsigned flags) {
    t_nuvfilewindow::UpdateView(flags);
    showEditorText();
}

void T_nuvprotocolfilewindow2::UpdateRecord() {
    t_protocoleditor* editor = record_.editor();
    if (!editor) return;
    editor->RestoreTemplate();
    editor->Update();
    showEditorText();
}

void T_nuvprotocolfilewindow2::SaveRecordAsText() {
    t_protocoleditor* editor = record_.editor();
    if (!editor || !Control()) return;
    editor->SaveRecordAsText(Control()->FileName(), record_.folder ? record_.folder() : "");
}

void T_nuvprotocolfilewindow2::LoadTemplate() {
    t_protocoleditor* editor = record_.editor();
    if (!editor) return;
    if (editor->Template().Open(editor->Template().FileName(), 0) == t_nuvfilecontrol::kGoOn) {
        editor->RestoreTemplate();
        if (!editing_) editor->Update();
    }
    showEditorText();
}

void T_nuvprotocolfilewindow2::SaveTemplate(bool askForName) {
    if (t_protocoleditor* editor = record_.editor()) {
        editor->Template().Save({}, askForName, false);
        showEditorText();
    }
    renewEnabling();
}

void T_nuvprotocolfilewindow2::EditTemplate() {
    t_protocoleditor* editor = record_.editor();
    if (!editor) return;
    if (!editor->TemplateMode()) editor->RestoreTemplate();
    showEditorText();
    fillWildcards();
    editing_ = true;
    panel_->show();
    const int width = beside_->width();
    beside_->setSizes({width * 3 / 5, width - width * 3 / 5});
    renewEnabling();
}

void T_nuvprotocolfilewindow2::fillWildcards() {
    t_protocoleditor* editor = record_.editor();
    const int previous = wildcards_->currentRow();
    wildcards_->clear();
    if (!editor) return;
    const t_protocolentrylist& entries = editor->Entries();
    for (int n = 1; entries.EntryAt(n); ++n) {
        QString description = toQString(entries.Description(n));
        if (description.isEmpty()) description = toQString(entries.EntryAt(n)->Name());
        wildcards_->addItem(description);
    }
    if (previous >= 0 && previous < wildcards_->count()) wildcards_->setCurrentRow(previous);
}

void T_nuvprotocolfilewindow2::recomputeWildcard() {
    t_protocoleditor* editor = record_.editor();
    const int row = wildcards_->currentRow();
    const t_protocolentry* entry = editor ? editor->Entries().EntryAt(row + 1) : nullptr;
    decimals_->setEnabled(entry && entry->IsNumeric());
    wildcard_->setText(
        entry ? toQString(editor->WildcardText(row + 1, index_->GetValue(), length_->GetValue(),
                                               leftAligned_->isChecked(), decimals_->GetValue()))
              : QString());
    renewEnabling();
}

void T_nuvprotocolfilewindow2::SetWildcard() {
    t_protocoleditor* editor = record_.editor();
    if (!editor || !editor->TemplateMode() || wildcard_->text().isEmpty()) return;
    Editor()->textCursor().insertText(wildcard_->text());
}

void T_nuvprotocolfilewindow2::NewPage() {
    t_protocoleditor* editor = record_.editor();
    if (!editor || AskOkCancel(8584) != mrOk) return;
    QTextCursor cursor = Editor()->textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.insertText(QString::fromLatin1(t_protocoleditor::kPageBreakLine) + QLatin1Char('\n'));
}

void T_nuvprotocolfilewindow2::CloseEditing() {
    t_protocoleditor* editor = record_.editor();
    if (editor && editor->TemplateMode()) editor->Update();
    editing_ = false;
    panel_->hide();
    showEditorText();
}

void T_nuvprotocolfilewindow2::renewEnabling() {
    t_protocoleditor* editor = record_.editor();
    const bool templateMode = editor && editor->TemplateMode();
    const bool selected = wildcards_->currentRow() >= 0;
    Editor()->setReadOnly(!(templateMode || !editing_));
    newPageButton_->setEnabled(templateMode);
    setButton_->setEnabled(templateMode && selected);
    saveButton_->setEnabled(templateMode);
    saveAsButton_->setEnabled(templateMode);
    length_->setEnabled(selected);
    leftAligned_->setEnabled(selected);
    updateButton_->setText(templateMode ? item(8587, 3) : item(8587, 2));
    // While the template is edited the menus wait, so that no command works on a half-made
    // text.
    for (QMenu* menu : {FileMenu(), recordMenu_, EditMenu()})
        menu->setEnabled(!editing_);
    ToolBar()->setEnabled(!editing_);
}

bool T_nuvprotocolfilewindow2::CanCloseWindow() {
    t_protocoleditor* editor = record_.editor();
    if (!editor) return true;
    const bool recordShown = !editor->TemplateMode();
    if (recordShown) {
        editor->RestoreTemplate();
        showEditorText();
    }
    if (editor->Template().QuerySave({}, true) != t_nuvfilecontrol::kCancelled) return true;
    // The window stays: it shows what it showed before the question.
    if (recordShown) {
        editor->Update();
        showEditorText();
    }
    return false;
}
