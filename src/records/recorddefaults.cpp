#include "records/recorddefaults.h"

#include "settings/elcglobalobject.h"

RecordDefaults RecordDefaultsOf(const t_elcglobalobject& settings) {
    RecordDefaults defaults;
    defaults.reportDefaults = static_cast<std::uint32_t>(settings.reportParameters[1]);
    defaults.chartX = &settings.chartGroups[0];
    defaults.chartY = &settings.chartGroups[1];
    defaults.defaultRecordTemplate = settings.defaultRecordTemplate;
    return defaults;
}
