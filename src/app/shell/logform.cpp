#include "app/shell/logform.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/safefile.h"
#include "controls/printservice.h"
#include "platform/qt/textcodec.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPlainTextEdit>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {

// The program's filters are "name|mask|name|mask"; the file dialog wants the names alone,
// each with its masks in parentheses, separated by ";;".
QString dialogFilter(const std::string& filter) {
    const QStringList parts = toQString(filter).split(QLatin1Char('|'));
    QStringList names;
    for (int i = 0; i < parts.size(); i += 2)
        names << QString(parts[i]).replace(QStringLiteral(", "), QStringLiteral(" "));
    return names.join(QStringLiteral(";;"));
}

} // namespace

T_logform::T_logform(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("T_logform"));
    setWindowTitle(QStringLiteral("Logfile"));
    resize(560, 400);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Liberation Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    memo_->setFont(mono);
    setCentralWidget(memo_);

    QMenu* file = menuBar()->addMenu(toQString(CommonWord(51, "&")));
    file->addAction(toQString(CommonWord(54)), this, [this] { Save(); })
        ->setObjectName(QStringLiteral("CMSave"));
    file->addAction(toQString(CommonWord(57)), this, &T_logform::Print)
        ->setObjectName(QStringLiteral("CMPrint"));
    file->addAction(QStringLiteral("Clear"), this, &T_logform::Clear)
        ->setObjectName(QStringLiteral("CMClear"));
}

void T_logform::SetLines(const std::deque<std::string>& lines) {
    QStringList text;
    for (const std::string& line : lines)
        text << toQString(line);
    memo_->setPlainText(text.join(QLatin1Char('\n')));
}

QString T_logform::text() const {
    return memo_->toPlainText();
}

bool T_logform::Save(const QString& fileName) {
    QString name = fileName;
    if (name.isEmpty()) {
        const QString proposal = fileName_.isEmpty() ? QStringLiteral("Protokoll.TXT") : fileName_;
        name = QFileDialog::getSaveFileName(this, {}, QDir(folder_).filePath(proposal),
                                            dialogFilter(FileFilter(3)));
        if (name.isEmpty()) return false;
        if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".TXT");
    }
    // A log that could not be saved is said so: the operator would otherwise go on believing
    // it was kept.
    if (!WriteFileReplacing(fromQString(name), fromQString(memo_->toPlainText()))) {
        ShowNumberedError(7991, FormatText(7991, fromQString(name)));
        return false;
    }
    fileName_ = QFileInfo(name).fileName();
    folder_ = QFileInfo(name).absolutePath();
    memo_->document()->setModified(false);
    return true;
}

void T_logform::Print() {
    PrintTextLines(memo_->toPlainText().split(QLatin1Char('\n')), memo_->font(), this);
}

void T_logform::Clear() {
    memo_->clear();
}
