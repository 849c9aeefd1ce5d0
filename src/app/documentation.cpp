#include "app/documentation.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/programfile.h"
#include "settings/reginifile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <filesystem>

namespace {

constexpr int kCannotOpenText = 7990; // "Error reading file %s."
constexpr int kNoViewerText = 8270;   // no program shows PDF files; where the manual is

bool isFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::string DocumentationFile(const std::string& configured, const std::string& programFolderPdf,
                              const std::string& executableFolder) {
    // A configured name is the installation's choice: it is used even when it is missing, so
    // that the operator learns which file the settings name.
    const std::string chosen = trimmed(configured);
    if (!chosen.empty()) return chosen;
    if (isFile(programFolderPdf)) return programFolderPdf;
    const std::filesystem::path shipped =
        std::filesystem::path(executableFolder) / ".." / "share" / "doc" / "kiv" / "kiv-manual.pdf";
    const std::string shippedPath = shipped.lexically_normal().string();
    return isFile(shippedPath) ? shippedPath : std::string{};
}

void OpenDocumentation() {
    t_reginifile ini(StoreKind::Default, "Application", MainSettingsFile());
    const std::string file =
        DocumentationFile(ini.ReadText("Dokumentation"), ProgramFile("PDF"),
                          QCoreApplication::applicationDirPath().toStdString());
    if (!isFile(file)) {
        ShowNumberedError(kCannotOpenText,
                          FormatText(kCannotOpenText, file.empty() ? ProgramFile("PDF") : file));
        return;
    }
    // The manual is there: a failure can only be the desktop's, which has nothing to show a
    // PDF with. The operator learns where the file is, to open it by other means.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file))))
        ShowNumberedError(kNoViewerText, FormatText(kNoViewerText, file));
}
