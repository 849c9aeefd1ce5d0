#include "app/documents/kivdocument.h"

#include "base/messagetext.h"
#include "base/textutil.h"
#include "data/kivdaten.h"
#include "records/kivprotocolentrylist.h"
#include "records/protokollzusatz.h"
#include "records/recorddefaults.h"
#include "records/recordtemplate.h"
#include "settings/elcglobalobject.h"

t_kivdocumentcontrol::t_kivdocumentcontrol(const t_elcglobalobject* settings,
                                           const t_protokollzusatz* additional,
                                           t_foldermemory* folders, t_nuvfilelist* list)
    : t_nuvfilecontrol("", ".ASC", folders, list), settings_(settings), additional_(additional) {
    filter = FileFilter(1);
}

std::unique_ptr<t_messwertfileobject> t_kivdocumentcontrol::CreateData() {
    return std::make_unique<t_kivdaten>(settings_ ? RecordDefaultsOf(*settings_)
                                                  : RecordDefaults{});
}

std::vector<std::string> t_kivdocumentcontrol::RecordLines() const {
    const auto* record = dynamic_cast<const t_kivdaten*>(Data());
    if (!record) return {};
    std::vector<std::string> lines;
    const std::string folder = settings_ ? settings_->recordTemplateFolder.Text() : std::string();
    if (!FindRecordTemplate(std::string(TrimBlanks(record->recordTemplateFile)), folder, lines))
        return {};
    const t_protokollzusatz noAdditionalData;
    t_kivprotocolentrylist entries(*record, additional_ ? *additional_ : noAdditionalData,
                                   record->RecordLayout1());
    const char separator = settings_ && settings_->recordDecimalChar == ',' ? ',' : '.';
    entries.repl_template(lines, record, 0, separator);
    return lines;
}
