#include "settings/extglobalobject.h"

#include "settings/reginifile.h"
#include "settings/valuetext.h"

namespace {

// The keys of this layer in the settings store.
constexpr char kDefaultCorrectionFileKey[] = "Standard-Korrekturdatei";
constexpr char kCorrectionFileModeKey[] = "Korrekturdateiabzug";
constexpr char kTemplateNumberKey[] = "Messvorlage-Nr";
constexpr char kRecordHeaderDecimalsKey[] = "Protokoll-Kopfdezimale";

} // namespace

t_extglobalobject::t_extglobalobject(std::string_view name, std::string_view installationFolder)
    : t_globalobject(name, installationFolder) {}

std::string t_extglobalobject::TableSection(int group) const {
    return JoinPath(flowSection, tableSection + std::to_string(group));
}

void t_extglobalobject::AssignLayer(const t_globalobject& other) {
    if (const auto* o = dynamic_cast<const t_extglobalobject*>(&other)) {
        extensionFlags = o->extensionFlags;
        flowSection = o->flowSection;
        tableSection = o->tableSection;
        configurationFile = o->configurationFile;
        defaultCorrectionFile = o->defaultCorrectionFile;
        correctionFileMode = o->correctionFileMode;
        recordHeaderDecimals = o->recordHeaderDecimals;
        templateNumber = o->templateNumber;
        recordDefaultsSwitch = o->recordDefaultsSwitch;
        measuredValueTables = o->measuredValueTables;
        recordDefaults.Assign(o->recordDefaults);
    }
    t_globalobject::AssignLayer(other);
}

void t_extglobalobject::Load(int kind, std::string_view file, int option) {
    t_globalobject::Load(kind, file, option);
    {
        t_reginifile store(kind, section, file);
        if (correctionFileMode >= 0) {
            if (const auto stored = ReadTextIfPresent(store, kDefaultCorrectionFileKey))
                defaultCorrectionFile = InternalPath(*stored);
            correctionFileMode =
                store.ReadInteger(kCorrectionFileModeKey, correctionFileMode, 2, 0);
        }
        templateNumber = store.ReadInteger(kTemplateNumberKey, templateNumber);
        store.SetPath(t_reginifile::PathLevel::Subsection, subsection);
        std::array<std::int32_t, 2> decimals = recordHeaderDecimals;
        if (store.ReadIntegerList(kRecordHeaderDecimalsKey, 2, decimals) == 2)
            recordHeaderDecimals = decimals;
    }
    for (int group = 1; group <= 2; ++group)
        measuredValueTables[static_cast<size_t>(group - 1)].Load(kind, file, TableSection(group));
    if (recordDefaultsSwitch) recordDefaults.Load(kind, file, JoinPath(section, subsection));
}

bool t_extglobalobject::Save(int kind, std::string_view file, int option) const {
    bool written = t_globalobject::Save(kind, file, option);
    {
        t_reginifile store(kind, section, file);
        if (correctionFileMode >= 0) {
            store.WriteText(kDefaultCorrectionFileKey, ExternalPath(defaultCorrectionFile));
            store.WriteInteger(kCorrectionFileModeKey, correctionFileMode);
        }
        store.WriteInteger(kTemplateNumberKey, templateNumber);
        store.SetPath(t_reginifile::PathLevel::Subsection, subsection);
        store.WriteIntegerList(kRecordHeaderDecimalsKey, 2, false, recordHeaderDecimals);
        written = store.Flush() && written;
    }
    for (int group = 1; group <= 2; ++group)
        written = measuredValueTables[static_cast<size_t>(group - 1)].Save(kind, file,
                                                                           TableSection(group)) &&
                  written;
    if (recordDefaultsSwitch)
        written = recordDefaults.Save(kind, file, JoinPath(section, subsection)) && written;
    return written;
}
