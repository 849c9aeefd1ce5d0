#include "records/protocoleditor.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/safefile.h"
#include "base/textutil.h"
#include "data/messwertfileobject.h"
#include "records/protocolentry.h"
#include "records/protocolentrylist.h"
#include "records/recordtemplate.h"

#include <cerrno>
#include <filesystem>

namespace {

std::string joinedWithNewlines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

} // namespace

t_protocoltemplate::t_protocoltemplate(std::string templateFolder)
    : t_nuvfilecontrol("", ".PVL", nullptr, nullptr), templateFolder_(std::move(templateFolder)) {
    filter = FileFilter(2);
    openDialogTitle = 8578;
    saveDialogTitle = 8579;
}

bool t_protocoltemplate::Clear(const std::string&) {
    // A template stays what it is until another one is loaded: closing its question must not
    // empty the text area.
    return true;
}

int t_protocoltemplate::LoadFrom(const std::string& givenName, int) {
    const std::string name = givenName.empty() ? FileName() : givenName;
    std::vector<std::string> lines;
    // Where it was, then in the template folder, then in the program folder (and the shipped
    // template for the standard one).
    const bool found =
        ReadRecordTemplate(name, lines) ||
        FindRecordTemplate(std::filesystem::path(name).filename().string(), templateFolder_, lines);
    if (!found) {
        text_.clear();
        ReportFileError(kReadError, 2, name);
        return ENOENT;
    }
    text_ = joinedWithNewlines(lines);
    return 0;
}

bool t_protocoltemplate::SaveTo(const std::string& givenName) {
    const std::string name = givenName.empty() ? FileName() : givenName;
    std::string normalised = text_;
    std::erase(normalised, '\r');
    if (!WriteFileReplacing(name, JoinTemplateLines(SplitTemplateLines(normalised)))) {
        ReportFileError(kWriteError, FileErrorCode(errno, name), name);
        return false;
    }
    return true;
}

bool t_protocoltemplate::IsStandardTemplate(const std::string& givenName) const {
    const std::string name = givenName.empty() ? FileName() : givenName;
    return CompareIgnoringCase(std::filesystem::path(name).filename().string(),
                               kStandardRecordTemplateName) == 0;
}

int t_protocoltemplate::Save(const std::string& name, bool askForName, bool reportEmpty) {
    if (!IsStandardTemplate(name)) return t_nuvfilecontrol::Save(name, askForName, reportEmpty);
    // An update of the program would bring the shipped template back over the operator's
    // work, and other measurements record with it: the edits go into a template of their own.
    std::filesystem::path own(name.empty() ? FileName() : name);
    own.replace_filename(own.stem().string() + "-1" + own.extension().string());
    return t_nuvfilecontrol::Save(own.string(), true, reportEmpty);
}

// ---------------------------------------------------------------------------------------------

t_protocoleditor::t_protocoleditor(const t_protocolfileobject* file,
                                   t_protocoleditorentrylist& entries, std::string templateFolder)
    : file_(file), entries_(entries), template_(std::move(templateFolder)) {
    // With a measurement the operator is looking for the record's own template.
    if (file_) template_.readErrorText = 8580;
}

void t_protocoleditor::RestoreTemplate() {
    shown_ = template_.Text();
    templateMode_ = true;
}

void t_protocoleditor::Produce() {
    std::string text = template_.Text();
    std::erase(text, '\r');
    std::vector<std::string> lines = SplitTemplateLines(text);
    templateMode_ = false;
    entries_.repl_template(lines, file_, t_protocoleditorentrylist::ShowFormulaErrors,
                           decimalSeparator);
    shown_ = joinedWithNewlines(lines);
}

void t_protocoleditor::Update() {
    if (file_ || template_.QuerySave({}, true) == t_nuvfilecontrol::kGoOn) Produce();
}

bool t_protocoleditor::LoadTemplateNamed(const std::string& name) {
    const std::string file = name.empty() ? template_.FileName() : name;
    if (file.empty()) return false;
    if (!template_.LoadFile(file, 0)) {
        shown_.clear();
        return false;
    }
    RestoreTemplate();
    if (regenerateAfterLoading) Produce();
    return true;
}

void t_protocoleditor::TextChanged(std::string_view text) {
    shown_ = text;
    if (!templateMode_) return;
    template_.SetText(text);
    template_.SetChanged(true);
}

std::string t_protocoleditor::WildcardText(int number, int index, int length, bool leftAligned,
                                           int decimals) const {
    const t_protocolentry* entry = entries_.EntryAt(number);
    if (!entry) return {};
    return entry->WildcardText(index, 0, leftAligned ? -length : length,
                               entry->IsNumeric() ? decimals : -1);
}

bool t_protocoleditor::SaveRecordAsText(const std::string& proposedName,
                                        const std::string& recordsFolder) {
    std::filesystem::path proposal = std::filesystem::path(proposedName).filename();
    if (proposal.empty()) proposal = "*";
    proposal.replace_extension(".TXT");
    std::string name = proposal.string();
    t_foldermemory folders{recordsFolder, recordsFolder};
    for (;;) {
        if (!::FileDialog(t_nuvfilecontrol::kSaveDialog, LoadText(8581), name, FileFilter(3),
                          ".TXT", &folders))
            return false;
        std::error_code ec;
        if (!std::filesystem::exists(name, ec) ||
            ShowMessageBox(7458, 0, {}, mrNone, mbYes | mbNo, MessageKind::Warning,
                           FormatText(7989, name)) == mrYes)
            break;
    }
    std::string text = shown_;
    std::erase(text, '\r');
    if (!WriteFileReplacing(name, JoinTemplateLines(SplitTemplateLines(text)))) {
        ShowError(0, FormatText(7991, name));
        return false;
    }
    return true;
}

std::string t_protocoleditor::WithPageBreak(std::string_view text, int line) {
    size_t at = 0;
    for (int l = 0; l < line && at != std::string_view::npos; ++l) {
        at = text.find('\n', at);
        if (at != std::string_view::npos) ++at;
    }
    if (at == std::string_view::npos) at = text.size();
    std::string result(text.substr(0, at));
    // Past the last line the break goes on a line of its own.
    if (!result.empty() && result.back() != '\n') result += '\n';
    result += kPageBreakLine;
    result += '\n';
    result += text.substr(at);
    return result;
}
