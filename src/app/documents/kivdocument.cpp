#include "app/documents/kivdocument.h"

#include "base/messagetext.h"
#include "base/textutil.h"
#include "data/kivdaten.h"
#include "records/kivprotocolentrylist.h"
#include "records/protocoleditor.h"
#include "records/protokollzusatz.h"
#include "records/recorddefaults.h"
#include "records/recordtemplate.h"
#include "settings/elcglobalobject.h"

t_kivdocumentcontrol::t_kivdocumentcontrol(const t_elcglobalobject* settings,
                                           const t_protokollzusatz* additional,
                                           t_foldermemory* folders, t_nuvfilelist* list)
    : t_nuvfilecontrol("", ".ASC", folders, list), settings_(settings), additional_(additional) {
    filter = FileFilter(1);
    if (!additional_) {
        noAdditionalData_ = std::make_unique<t_protokollzusatz>();
        additional_ = noAdditionalData_.get();
    }
}

t_kivdocumentcontrol::~t_kivdocumentcontrol() = default;

std::unique_ptr<t_messwertfileobject> t_kivdocumentcontrol::CreateData() {
    return std::make_unique<t_kivdaten>(settings_ ? RecordDefaultsOf(*settings_)
                                                  : RecordDefaults{});
}

void t_kivdocumentcontrol::SetData(std::unique_ptr<t_messwertfileobject> data) {
    // The editor and its entries point into the record they were made for.
    editor_.reset();
    entries_.reset();
    t_nuvfilecontrol::SetData(std::move(data));
}

bool t_kivdocumentcontrol::Clear(const std::string& name) {
    editor_.reset();
    entries_.reset();
    return t_nuvfilecontrol::Clear(name);
}

t_protocoleditor* t_kivdocumentcontrol::Editor() {
    auto* record = dynamic_cast<t_kivdaten*>(Data());
    if (!record) return nullptr;
    if (!editor_) {
        entries_ = std::make_unique<t_kivprotocolentrylist>(*record, *additional_,
                                                            record->RecordLayout1());
        editor_ = std::make_unique<t_protocoleditor>(
            record, *entries_, settings_ ? settings_->recordTemplateFolder.Text() : std::string());
    }
    editor_->decimalSeparator = settings_ && settings_->recordDecimalChar == ',' ? ',' : '.';
    editor_->regenerateAfterLoading = true;
    return editor_.get();
}

void t_kivdocumentcontrol::ReloadRecord() {
    auto* record = dynamic_cast<t_kivdaten*>(Data());
    t_protocoleditor* editor = Editor();
    if (!record || !editor) return;
    recordFileName_ = IsUnnamed() ? std::string() : FileName();
    // Template edits not saved yet are never thrown away by re-reading the file.
    if (editor->Template().IsChanged()) {
        if (!editor->TemplateMode()) editor->Produce();
        return;
    }
    const std::string stored(TrimBlanks(record->recordTemplateFile));
    // A template loaded by the operator stays; the measurement's own is the first one.
    editor->LoadTemplateNamed(editor->Template().FileName().empty()
                                  ? (stored.empty() ? kStandardRecordTemplateName : stored)
                                  : std::string());
}

std::string t_kivdocumentcontrol::RecordsFolder() const {
    return settings_ ? settings_->recordFolder.Text() : std::string();
}

int t_kivdocumentcontrol::Notify(unsigned flags, int value) {
    // A change of the data makes the record again (unless the event says the template is
    // being worked on: bit 2). The record names its file: saved under another name, it is
    // made anew too, unless the operator is working on its template.
    if (flags & kNameChanged) {
        const std::string name = IsUnnamed() ? std::string() : FileName();
        if (name != recordFileName_ && editor_ && !editor_->TemplateMode()) {
            editor_->Produce();
            if (View()) View()->UpdateView(flags);
        }
        recordFileName_ = name;
    } else if (!(flags & (1u << 2)) && editor_) {
        ReloadRecord();
    }
    return t_nuvfilecontrol::Notify(flags, value);
}
