/*
 * Adds a settings layer on top of t_extglobalobject: a second 32-bit flag word, a four-part
 * hardware id, home-position and on-the-fly distances, smoothing values and an extreme-value
 * filter, all kept under flowSection. Load and Save first let the base layer run and then read or
 * write this layer's keys through one t_reginifile accessor, so one Flush tells whether they were
 * written. AssignLayer copies these fields only from a source of the same type and always passes
 * on to the base layer.
 */
#include "settings/scanglobalobject.h"

#include "base/numbertext.h"
#include "settings/reginifile.h"

namespace {

// The keys of this layer in the settings store.
constexpr char kFlags2Key[] = "Global-Flags2";
constexpr char kHardwareIdKey[] = "Hardware-ID";
constexpr char kHomePositionMaxDeviationKey[] = "Homeposition-MaxAbweichung";
constexpr char kOnTheFlyLeadInKey[] = "Messung-OnTheFly-Vorlaufweg";
constexpr char kSmoothingAutomaticKey[] = "Glaettung-Automatik";
constexpr char kSmoothingMethodKey[] = "Glaettung-Verfahren";
constexpr char kExtremeValueFilterIdKey[] = "Extremwertfilter-Id";
constexpr char kExtremeValueFilterValueKey[] = "Extremwertfilter-Wert";

} // namespace

t_scanglobalobject::t_scanglobalobject(std::string_view name, std::string_view installationFolder,
                                       bool switch3, bool switch4, bool switch5, bool switch6)
    : t_extglobalobject(name, installationFolder) {
    extensionFlags.Set(2, false);
    extensionFlags.Set(3, switch3);
    extensionFlags.Set(4, switch4);
    extensionFlags.Set(5, switch5);
    extensionFlags.Set(6, switch6);
    flagStore = true;
    SetFlag(5, true);
    SetFlag(19, true);
}

int t_scanglobalobject::Capacity(int) const {
    return 0;
}

void t_scanglobalobject::SetFlag2(int bit, bool value) {
    // Out-of-range bits and writes that would not change the bit return before FlagChanged, so
    // listeners hear only real changes; bit 7 of this word is reported as flag 39.
    if (bit < 0 || bit > 31 || flags2_.Get(bit) == value) return;
    flags2_.Set(bit, value);
    FlagChanged(32 + bit, value);
}

bool t_scanglobalobject::SetSmoothingMethod(int method) {
    if (method != 0 && method != 1) return false;
    smoothingMethod_ = method;
    return true;
}

void t_scanglobalobject::AssignLayer(const t_globalobject& other) {
    // A source of another type leaves these fields as they are, while the base layer is copied
    // either way.
    if (const auto* o = dynamic_cast<const t_scanglobalobject*>(&other)) {
        flags2_ = o->flags2_;
        hardwareId = o->hardwareId;
        homePositionMaxDeviation = o->homePositionMaxDeviation;
        onTheFlyLeadIn = o->onTheFlyLeadIn;
        smoothingAutomatic = o->smoothingAutomatic;
        smoothingMethod_ = o->smoothingMethod_;
        extremeValueFilterId = o->extremeValueFilterId;
        extremeValueFilterValue = o->extremeValueFilterValue;
    }
    t_extglobalobject::AssignLayer(other);
}

void t_scanglobalobject::Load(int kind, std::string_view file, int option) {
    t_extglobalobject::Load(kind, file, option);
    const t_reginifile store(kind, flowSection, file);
    // The current word is the default, and the casts round-trip through a signed 32-bit integer,
    // so a stored negative value restores a word with bit 31 set.
    flags2_.SetBits(static_cast<std::uint32_t>(
        store.ReadInteger(kFlags2Key, static_cast<std::int32_t>(flags2_.Bits()))));
    store.ReadCardinalList(kHardwareIdKey, 4, hardwareId);
    // ReadReal takes the default last, after two bounds that match the header's 0..1000 range;
    // ReadInteger below takes its default before the bounds.
    homePositionMaxDeviation =
        store.ReadReal(kHomePositionMaxDeviationKey, 1000, 0, homePositionMaxDeviation);
    onTheFlyLeadIn = store.ReadReal(kOnTheFlyLeadInKey, 100, 0, onTheFlyLeadIn);
    smoothingAutomatic = store.ReadInteger(kSmoothingAutomaticKey, smoothingAutomatic, 10, -10);
    // Routed through the setter, so a stored value other than 0 or 1 leaves the previous method in
    // place.
    SetSmoothingMethod(store.ReadInteger(kSmoothingMethodKey, smoothingMethod_));
    // An id of -1 leaves both filter keys unread here and unwritten in Save, so the -1 is never
    // replaced from the store.
    if (extremeValueFilterId != -1) {
        extremeValueFilterId =
            store.ReadInteger(kExtremeValueFilterIdKey, extremeValueFilterId, 3, 0);
        extremeValueFilterValue =
            store.ReadReal(kExtremeValueFilterValueKey, 1000, 0.001, extremeValueFilterValue);
    }
}

bool t_scanglobalobject::Save(int kind, std::string_view file, int option) const {
    const bool written = t_extglobalobject::Save(kind, file, option);
    t_reginifile store(kind, flowSection, file);
    store.WriteInteger(kFlags2Key, static_cast<std::int32_t>(flags2_.Bits()));
    store.WriteCardinalList(kHardwareIdKey, 4, hardwareId);
    store.WriteReal(kHomePositionMaxDeviationKey, kAutomaticDecimals, homePositionMaxDeviation);
    store.WriteReal(kOnTheFlyLeadInKey, kAutomaticDecimals, onTheFlyLeadIn);
    store.WriteInteger(kSmoothingAutomaticKey, smoothingAutomatic);
    store.WriteInteger(kSmoothingMethodKey, smoothingMethod_);
    if (extremeValueFilterId != -1) {
        store.WriteInteger(kExtremeValueFilterIdKey, extremeValueFilterId);
        store.WriteReal(kExtremeValueFilterValueKey, kAutomaticDecimals, extremeValueFilterValue);
    }
    // Flush is evaluated first and so runs even when the base layer failed; the result is true
    // only when both succeeded.
    return store.Flush() && written;
}
