#include "app/documents/kivfilecontrol.h"

#include "base/textutil.h"
#include "data/kivdaten.h"
#include "records/protocoleditor.h"
#include "records/recordtemplate.h"
#include "settings/elcglobalobject.h"

#include <filesystem>

namespace {
constexpr int kTemplateNotFoundText = 193;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
// A record that names its template without a folder (or names none: the standard one)
// means the file of that name in the template folder.
bool sameTemplate(const std::string& chosen, const std::string& recorded) {
    std::string name(TrimBlanks(recorded));
    if (name.empty()) name = kStandardRecordTemplateName;
    if (std::filesystem::path(name).has_parent_path()) return sameIgnoringCase(chosen, name);
    return sameIgnoringCase(std::filesystem::path(chosen).filename().string(), name);
}
} // namespace

t_kivfilecontrol::t_kivfilecontrol(t_elcglobalobject* settings, t_protokollzusatz* additional,
                                   t_foldermemory* folders, t_nuvfilelist* list)
    : t_kivdocumentcontrol(settings, additional, folders, list), settings_(settings),
      additional_(additional) {}

t_kivdaten* t_kivfilecontrol::Record() const {
    return dynamic_cast<t_kivdaten*>(Data());
}

void t_kivfilecontrol::WindowOpened(int mode) {
    t_kivdocumentcontrol::WindowOpened(mode);
    if (t_protocoleditor* editor = Editor())
        editor->Template().readErrorText = kTemplateNotFoundText;
    if (t_kivdaten* record = Record()) keptOptions_ = record->OptionWord();
}

bool t_kivfilecontrol::CanClose(bool keep) {
    if (t_kivdaten* record = Record()) {
        if (t_protocoleditor* editor = Editor()) {
            const std::string chosen = editor->Template().FileName();
            if (!chosen.empty() && !sameTemplate(chosen, record->recordTemplateFile)) {
                record->recordTemplateFile = chosen;
                SetChanged(true);
            }
        }
        if (record->OptionWord() != keptOptions_) SetChanged(true);
    }
    return t_kivdocumentcontrol::CanClose(keep);
}

int t_kivfilecontrol::Notify(unsigned flags, int value) {
    if (flags & kSettingsChanged) {
        if (onSettingsChanged) onSettingsChanged();
        return 0;
    }
    return t_kivdocumentcontrol::Notify(flags, value);
}
