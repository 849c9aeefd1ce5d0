#include "app/documents/filedialogs.h"

#include "base/messageboxes.h"
#include "data/nuvfilecontrol.h"
#include "platform/qt/textcodec.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

using platform::qt::toQString;

namespace {

// "Bitmaps (*.BMP, *.DIB)|*.BMP;*.DIB|All files (*.*)|*.*" → "Bitmaps (*.BMP *.DIB);;All
// files (*.*)": Qt reads the masks from the parentheses, separated by blanks.
QString qtFilter(const std::string& filter) {
    const QStringList parts = toQString(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        if (const auto open = caption.indexOf(QLatin1Char('(')); open > 0) caption.truncate(open);
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(caption.trimmed(), masks.trimmed());
    }
    return entries.join(QStringLiteral(";;"));
}

bool showQtFileDialog(const FileDialogRequest& request, std::string& name) {
    QFileDialog dialog(QApplication::activeWindow(), toQString(request.title));
    dialog.setObjectName(request.kind == 0 ? QStringLiteral("OpenDialog")
                                           : QStringLiteral("SaveDialog"));
    // Qt's own dialog: the same on every desktop, and it follows the masks without case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.kind == 0 ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The overwrite question is the document's own, asked after the dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(request.kind == 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (request.kind == 0) dialog.setViewMode(QFileDialog::Detail);
    const QString filter = qtFilter(request.filter);
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
    if (request.defaultExtension.size() > 1)
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension.substr(1)));
    if (!request.folder.empty()) dialog.setDirectory(QFile::decodeName(request.folder.c_str()));
    const QString suggested = QFile::decodeName(request.name.c_str());
    if (!suggested.contains(QLatin1Char('*'))) dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    name = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    return true;
}

} // namespace

bool FolderDialog(std::string& folder, bool check) {
    QString start = QFile::decodeName(folder.c_str());
    for (;;) {
        QString chosen;
        {
            ModalDialogScope modal;
            chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString(),
                                                       QFileInfo(start).isDir() ? start : QString(),
                                                       QFileDialog::ShowDirsOnly |
                                                           QFileDialog::DontUseNativeDialog);
        }
        if (chosen.isEmpty()) return false;
        if (check && !QFileInfo(chosen).isDir() && AskYesNo(7968) != mrYes) {
            start = chosen;
            continue;
        }
        const std::string taken = QFile::encodeName(chosen).toStdString();
        if (taken == folder) return false;
        folder = taken;
        return true;
    }
}

void InstallQtFileChooser() {
    SetFileChooser(showQtFileDialog);
}
