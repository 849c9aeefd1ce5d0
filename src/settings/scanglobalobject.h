#pragma once
#include "settings/extglobalobject.h"

#include <array>
#include <cstdint>

// The third layer of the global settings: hardware and smoothing settings in the flow
// section, and the second flag word "Global-Flags2".
class t_scanglobalobject : public t_extglobalobject {
public:
    // The four switches set extension flags 3 to 6 (all off in this program); extension
    // flag 2 is cleared. The flag word is stored, and global flags 5 and 19 are set.
    t_scanglobalobject(std::string_view name, std::string_view installationFolder,
                       bool switch3 = false, bool switch4 = false, bool switch5 = false,
                       bool switch6 = false);

    void Load(int kind, std::string_view file, int option) override;
    bool Save(int kind, std::string_view file, int option) const override;

    // A count the upper layers answer by kind; none here.
    virtual int Capacity(int kind) const;

    // "Global-Flags2", bits 0..31; SetFlag2 calls FlagChanged (32 + bit) after a real change.
    bool Flag2(int bit) const { return flags2_.Get(bit); }
    void SetFlag2(int bit, bool value);
    std::uint32_t Flag2Word() const { return flags2_.Bits(); }

    // "Glaettung-Verfahren": 0 or 1; other values are ignored (false).
    int SmoothingMethod() const { return smoothingMethod_; }
    bool SetSmoothingMethod(int method);

    std::array<std::uint32_t, 4> hardwareId{1, 0, 0, 0}; // "Hardware-ID"
    double homePositionMaxDeviation = 0;                 // "Homeposition-MaxAbweichung", 0..1000
    double onTheFlyLeadIn = 0;                           // "Messung-OnTheFly-Vorlaufweg", 0..100
    std::int32_t smoothingAutomatic = 0;                 // "Glaettung-Automatik", -10..10
    // "Extremwertfilter-Id", 0..3; -1 leaves the id and the value out of the store.
    std::int32_t extremeValueFilterId = 1;
    double extremeValueFilterValue = 10; // "Extremwertfilter-Wert", 0.001..1000

protected:
    void AssignLayer(const t_globalobject& other) override;
    void setFlag2Word(std::uint32_t bits) { flags2_.SetBits(bits); }

private:
    t_flagbits flags2_;
    std::int32_t smoothingMethod_ = 0;
};
