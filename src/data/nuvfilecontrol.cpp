#include "data/nuvfilecontrol.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "settings/reginifile.h"
#include "values/messwertdatei.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

namespace {

constexpr int kOpenElsewhereText = 8273; // the file is open in another window

FileChooser& chooser() {
    static FileChooser installed;
    return installed;
}

std::string trimmed(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return std::string(text.substr(b, e - b));
}

bool hasExtension(const std::string& name) {
    return std::filesystem::path(name).has_extension();
}

bool exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

} // namespace

void SetFileChooser(FileChooser newChooser) {
    chooser() = std::move(newChooser);
}

bool FileDialog(int kind, const std::string& title, std::string& name, const std::string& filter,
                const std::string& defaultExtension, t_foldermemory* folders) {
    FileDialogRequest request;
    request.kind = kind;
    request.title = title;
    request.filter = filter;
    request.defaultExtension = defaultExtension;
    request.name = name;
    if (folders && !folders->folder.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folders->folder, ec))
            folders->folder = folders->defaultFolder;
        request.folder = folders->folder;
    }
    // A name proposed with its folder (a new measurement's) starts the dialog there.
    const std::filesystem::path proposedFolder = std::filesystem::path(name).parent_path();
    std::error_code ec;
    if (!proposedFolder.empty() && std::filesystem::is_directory(proposedFolder, ec))
        request.folder = proposedFolder.string();
    std::string chosen;
    ModalDialogScope modal;
    if (!chooser() || !chooser()(request, chosen) || trimmed(chosen).empty()) return false;
    if (!defaultExtension.empty() && !hasExtension(chosen)) chosen += defaultExtension;
    if (folders) folders->folder = std::filesystem::path(chosen).parent_path().string();
    name = chosen;
    return true;
}

int FileErrorCode(int error, const std::string& name) {
    switch (error) {
    case ENOENT: {
        const auto folder = std::filesystem::path(name).parent_path();
        std::error_code ec;
        return folder.empty() || std::filesystem::is_directory(folder, ec) ? 2 : 3;
    }
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
        return 5;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------

t_nuvfilecontrol::t_nuvfilecontrol(std::string_view fileName, std::string_view defaultExtension,
                                   t_foldermemory* folders, t_nuvfilelist* list)
    : folders_(folders), list_(list) {
    SetFileName(fileName);
    SetDefaultExtension(defaultExtension);
    if (list_) {
        for (const t_nuvfilecontrol* other : list_->items_)
            unnamedNumber_ = std::max(unnamedNumber_, other->unnamedNumber_ + 1);
        list_->add(this);
    }
    StateChanged(1);
}

t_nuvfilecontrol::~t_nuvfilecontrol() {
    if (list_) list_->remove(this);
}

void t_nuvfilecontrol::SetFileName(std::string_view name) {
    // Kept as given: file names on this system tell upper from lower case, so an upper-cased
    // name would name another file.
    fileName_ = trimmed(name);
}

void t_nuvfilecontrol::SetDefaultExtension(std::string_view extension) {
    std::string text = trimmed(extension);
    if (!text.empty() && text.front() != '.') text.insert(text.begin(), '.');
    defaultExtension_ = text.substr(0, 4);
}

void t_nuvfilecontrol::SetChanged(bool changed) {
    if (changed == changed_) return;
    changed_ = changed;
    if (view_) view_->UpdateCaption();
}

std::string t_nuvfilecontrol::Caption() const {
    if (unnamed_) return LoadText(7984) + FormatString(" %d", {unnamedNumber_});
    return fileName_;
}

void t_nuvfilecontrol::SetData(std::unique_ptr<t_messwertfileobject> data) {
    data_ = std::move(data);
}

bool t_nuvfilecontrol::CanClose(bool keep) {
    if (QuerySave({}, keep) == kCancelled) return false;
    return !(onCloseQuery && onCloseQuery(*this));
}

void t_nuvfilecontrol::WindowClosed() {
    if (onClosed) onClosed(*this);
}

int t_nuvfilecontrol::FileDialog(int kind, std::string& name) {
    const int title = kind == kOpenDialog ? openDialogTitle : saveDialogTitle;
    return ::FileDialog(kind, title > 0 ? LoadText(title) : std::string(), name, filter,
                        defaultExtension_, folders_)
               ? kGoOn
               : kCancelled;
}

void t_nuvfilecontrol::ReportFileError(int kind, int code, const std::string& name) {
    const int text = kind == kReadError ? readErrorText : writeErrorText;
    if (text == 0) return;
    if (text > 0) {
        ShowError(0, FormatText(text, name));
        return;
    }
    std::string format = LoadText(kind == kReadError ? 7990 : 7991);
    if (code >= 2 && code <= 5) format += "\n\n" + FormatTextItem(7286, code - 1, "");
    std::string message = FormatString(format, {name});
    // A damaged file: where, and what should be there.
    if (kind == kReadError && !readProblem_.empty()) message += "\n\n" + readProblem_;
    ShowError(0, message);
}

bool t_nuvfilecontrol::Clear(const std::string&) {
    data_.reset();
    unnamed_ = true;
    SetChanged(false);
    StateChanged(0);
    return true;
}

bool t_nuvfilecontrol::CreateDataFor(int mode, int argument,
                                     const t_kivvorlage* measurementTemplate) {
    std::unique_ptr<t_messwertfileobject> data = CreateData();
    if (!data || !data->Prepare(mode, argument, measurementTemplate)) return false;
    SetData(std::move(data));
    return true;
}

void t_nuvfilecontrol::PrepareLoaded(t_messwertfileobject& data, const std::string& name) {
    data.Prepare(2, 0, nullptr);
    if (auto* record = dynamic_cast<t_protocolfileobject*>(&data)) {
        std::error_code ec;
        std::filesystem::path where = std::filesystem::absolute(name, ec);
        if (ec) where = name;
        record->fileName = where.filename().string();
        record->folder = where.parent_path().string();
        record->Update();
    }
}

int t_nuvfilecontrol::LoadFrom(const std::string& givenName, int mode) {
    const std::string name = givenName.empty() ? fileName_ : givenName;
    std::unique_ptr<t_messwertdatei> file;
    MeasuredValueFileProblem problem;
    int result = ReadMeasuredValueFile(name, file, &problem);
    readProblem_ = DescribeFileProblem(problem);
    if (result == 0) {
        std::unique_ptr<t_messwertfileobject> data = CreateData();
        if (data && data->Prepare(1, mode, nullptr) && data->LoadFile(*file)) {
            PrepareLoaded(*data, name);
            SetData(std::move(data));
            unnamedNumber_ = 0;
            if (view_) view_->UpdateCaption();
        } else {
            result = -1;
        }
    }
    if (result != 0)
        ReportFileError(kReadError, result > 0 ? FileErrorCode(result, name) : -1, name);
    return result;
}

bool t_nuvfilecontrol::LoadFile(const std::string& name, int mode) {
    // A document that cannot be read stays as it was: the previous data are released only
    // once the new data are there.
    std::unique_ptr<t_messwertfileobject> previous = std::move(data_);
    if (LoadFrom(name, mode) != 0) {
        data_ = std::move(previous);
        return false;
    }
    SetFileName(name);
    unnamed_ = false;
    changed_ = false;
    if (view_) view_->UpdateCaption();
    return true;
}

std::string t_nuvfilecontrol::SuggestName(const std::string& name, bool forOpen) const {
    std::string result = trimmed(name);
    if (result.empty()) {
        if (!forOpen && !unnamed_ && !fileName_.empty())
            result = fileName_;
        else if (!forOpen && unnamed_ && !proposedName.empty())
            result = proposedName;
        else
            result = defaultExtension_.empty() ? "*.*" : "*";
    }
    if (!defaultExtension_.empty() && !hasExtension(result)) result += defaultExtension_;
    return result;
}

int t_nuvfilecontrol::Open(const std::string& name, int mode) {
    opening_ = true;
    const int asked = QuerySave({}, false);
    opening_ = false;
    if (asked != kGoOn) return asked;
    std::string chosen = SuggestName(name, true);
    if (FileDialog(kOpenDialog, chosen) != kGoOn) return kCancelled;
    return LoadFile(chosen, mode) ? kGoOn : kCancelled;
}

bool t_nuvfilecontrol::SaveTo(const std::string& givenName) {
    if (!data_) return false;
    const std::string name = givenName.empty() ? fileName_ : givenName;
    std::unique_ptr<t_messwertdatei> file = data_->BuildFile();
    const int result = file ? WriteMeasuredValueFile(name, *file) : -1;
    if (result != 0) {
        ReportFileError(kWriteError, result > 0 ? FileErrorCode(result, name) : 0, name);
        return false;
    }
    unnamedNumber_ = 0;
    if (auto* record = dynamic_cast<t_protocolfileobject*>(data_.get())) {
        const std::filesystem::path where(name);
        record->fileName = where.filename().string();
        record->folder = where.parent_path().string();
    }
    if (view_) view_->UpdateCaption();
    return true;
}

int t_nuvfilecontrol::Save(const std::string& name, bool askForName, bool reportEmpty) {
    if (!HasData()) {
        if (reportEmpty) ShowInformation(noDataText.empty() ? 7985 : 0, noDataText);
        return kGoOn;
    }
    std::string target;
    if (unnamed_ || askForName) {
        target = SuggestName(name, false);
        for (;;) {
            if (FileDialog(kSaveDialog, target) != kGoOn) return kCancelled;
            // Another window's file: saving over it would lose that window's changes, or
            // they would be saved over these.
            if (const t_nuvfilecontrol* open = list_ ? list_->Find(target) : nullptr;
                open && open != this) {
                ShowError(0, FormatText(kOpenElsewhereText, target));
                continue;
            }
            const bool other = unnamed_ || target != fileName_;
            if (!other || !exists(target)) break;
            const std::string& question =
                overwriteQuestionText.empty() ? LoadText(7989) : overwriteQuestionText;
            if (ShowMessageBox(7458, 0, {}, mrNone, mbYes | mbNo, MessageKind::Warning,
                               FormatString(question, {target})) == mrYes)
                break;
        }
    } else {
        target = trimmed(name).empty() ? fileName_ : name;
    }
    if (!SaveTo(target)) return kCancelled;
    SetFileName(target);
    unnamed_ = false;
    changed_ = false;
    if (view_) view_->UpdateCaption();
    return kGoOn;
}

int t_nuvfilecontrol::QuerySave(const std::string& name, bool keep) {
    if (!HasData()) return kGoOn;
    int result = kGoOn;
    if (changed_) {
        std::string question = saveQuestionText;
        if (question.empty()) question = LoadText(unnamed_ ? 7986 : 7987) + LoadText(7988);
        const std::string shown = name.empty() ? (unnamed_ ? Caption() : fileName_) : name;
        switch (ShowMessageBox(7458, 0, {}, mrNone, mbYes | mbNo | mbCancel, MessageKind::Warning,
                               FormatString(question, {shown}))) {
        case mrYes:
            // A save that fails or is cancelled keeps the document open and changed.
            result = Save(name, false, false) == kCancelled ? kCancelled : kGoOn;
            break;
        case mrNo:
            break;
        default:
            result = kCancelled;
            break;
        }
    }
    if (result == kGoOn && !opening_) {
        if (keep)
            SetChanged(false);
        else if (!Clear(name))
            result = kCancelled;
    }
    return result;
}

int t_nuvfilecontrol::Notify(unsigned flags, int value) {
    if (!(flags & kNameChanged)) {
        if (!(flags & kKeepUnchanged)) SetChanged(true);
        if (!(flags & kNoViewUpdate) && view_) view_->UpdateView(flags);
    }
    return onEvent ? onEvent(*this, flags, value) : 0;
}

// ---------------------------------------------------------------------------------------------

t_nuvfilecontrol* t_nuvfilelist::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void t_nuvfilelist::SetActive(t_nuvfilecontrol* control, bool notify) {
    if (control && std::find(items_.begin(), items_.end(), control) == items_.end()) return;
    if (control != active_) {
        previous_ = active_;
        active_ = control;
    }
    if (notify && onActiveChanged) onActiveChanged(previous_, active_);
}

namespace {
// The file a name stands for: links resolved where the file exists, else the absolute name
// with "." and ".." taken out.
std::filesystem::path resolved(const std::string& name) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::weakly_canonical(name, ec);
    if (ec) path = std::filesystem::absolute(name, ec).lexically_normal();
    return path;
}
} // namespace

t_nuvfilecontrol* t_nuvfilelist::Find(const std::string& name) const {
    if (trimmed(name).empty()) return nullptr;
    const std::filesystem::path wanted = resolved(name);
    for (t_nuvfilecontrol* control : items_) {
        if (control->IsUnnamed() || control->FileName().empty()) continue;
        std::error_code ec;
        // The same file under another name (a hard link) is the same document too.
        if (std::filesystem::equivalent(control->FileName(), name, ec) && !ec) return control;
        if (resolved(control->FileName()) == wanted) return control;
    }
    return nullptr;
}

void t_nuvfilelist::remove(t_nuvfilecontrol* control) {
    items_.erase(std::remove(items_.begin(), items_.end(), control), items_.end());
    if (previous_ == control) previous_ = nullptr;
    if (active_ == control) SetActive(nullptr, true);
}

int t_nuvfilelist::CloseAll() {
    if (items_.empty()) return 0;
    bool discard = false;
    const bool anyChanged = std::any_of(items_.begin(), items_.end(),
                                        [](const t_nuvfilecontrol* c) { return c->IsChanged(); });
    if (anyChanged && items_.size() > 1) {
        const int answer = AskWarningYesNoCancel(7992);
        if (answer != mrYes && answer != mrNo) return Count();
        discard = answer == mrNo;
    }
    while (!items_.empty()) {
        t_nuvfilecontrol* last = items_.back();
        const size_t before = items_.size();
        if (discard) last->SetChanged(false);
        if (!closeWindow || !closeWindow(*last) || items_.size() >= before) break;
    }
    if (onActiveChanged) onActiveChanged(previous_, active_);
    return Count();
}

void t_nuvfilelist::LoadSettings(int store, const std::string& section) {
    t_reginifile settings(store, section);
    const int stored = settings.ReadInteger("FileWindow-TopPanelHeight", -1);
    // Nothing stored stays unknown, so that the first window keeps its own layout.
    topPanelHeight = stored < 0 ? -1 : std::min(stored, 400);
}

void t_nuvfilelist::SaveSettings(int store, const std::string& section) const {
    if (topPanelHeight < 0) return;
    t_reginifile settings(store, section);
    settings.WriteInteger("FileWindow-TopPanelHeight", topPanelHeight);
}
