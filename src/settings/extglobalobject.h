#pragma once
#include "settings/globalmwtabparameter.h"
#include "settings/globalobject.h"
#include "settings/globalprotocolparameter.h"

#include <array>
#include <cstdint>
#include <string>

// The second layer of the global settings: measurement-flow and measured-value-table
// settings, the default correction file and the record header decimals. Its extension flags
// are not stored; they switch optional groups of the upper layers on.
class t_extglobalobject : public t_globalobject {
public:
    t_extglobalobject(std::string_view name, std::string_view installationFolder);

    void Load(int kind, std::string_view file, int option) override;
    bool Save(int kind, std::string_view file, int option) const override;

    // The section of measured-value table group `group`: flow section \ table section + group.
    std::string TableSection(int group) const;

    t_flagbits extensionFlags;
    std::string flowSection = "Messablauf";
    std::string tableSection = "Messwerttabelle";
    // The INI file the configuration command loaded last; not stored by this layer.
    std::string configurationFile;
    std::string defaultCorrectionFile; // "Standard-Korrekturdatei", with the folder alias
    // "Korrekturdateiabzug", 0..2; a negative mode leaves the pair out of the store.
    std::int32_t correctionFileMode = 1;
    // "Protokoll-Kopfdezimale": taken only when both values are stored.
    std::array<std::int32_t, 2> recordHeaderDecimals{4, 1};
    std::int32_t templateNumber = 0; // "Messvorlage-Nr"
    bool recordDefaultsSwitch = false;
    std::array<t_globalmwtabparameter, 2> measuredValueTables;
    t_globalprotocolparameter recordDefaults; // in [Main\Protokoll] when switched on

protected:
    void AssignLayer(const t_globalobject& other) override;
};
