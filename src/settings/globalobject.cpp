/*
 * Implements the base layer of the global settings: a 32-bit flag word with a change hook, folder
 * and record settings read from and written to a t_reginifile store, and copying between objects.
 * Load and Save use the main section first and then switch the same store to the subsection for
 * the record keys, converting every path through the folder alias. Assign copies through the
 * virtual AssignLayer and then fires OnChange, and the WithEvents wrappers put a vetoable OnLoad
 * or OnSave call around Load and Save.
 */
#include "settings/globalobject.h"

#include "settings/reginifile.h"
#include "settings/valuetext.h"

namespace {

// The keys of this layer in the settings store.
constexpr char kFlagsKey[] = "Global-Flags";
constexpr char kDataFolderKey[] = "Daten-Verzeichnis";
constexpr char kTextFolderKey[] = "Text-Verzeichnis";
constexpr char kRecordFolderKey[] = "Protokoll-Verzeichnis";
constexpr char kRecordTemplateFolderKey[] = "Protokollvorlagen-Verzeichnis";
constexpr char kDefaultRecordTemplateKey[] = "Standard-Protokollvorlage";
constexpr char kRecordRefreshKey[] = "Protokoll-Aktualisierung";
constexpr char kRecordDecimalCharKey[] = "Protokoll-Dezimalzeichen";

std::string withoutTrailingSeparator(std::string_view folder) {
    // Strips every trailing slash or backslash but keeps a lone one, so "/opt/app//" becomes
    // "/opt/app" and "/" stays "/".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.remove_suffix(1);
    return std::string(folder);
}

} // namespace

void t_flagbits::Set(int bit, bool value) {
    // Bits outside 0..31 are ignored, which also keeps the shift below within the 32-bit width.
    if (bit < 0 || bit > 31) return;
    const std::uint32_t mask = 1u << bit;
    bits_ = value ? (bits_ | mask) : (bits_ & ~mask);
}

t_globalobject::t_globalobject(std::string_view name, std::string_view installationFolder)
    : alias_(withoutTrailingSeparator(installationFolder), kProgramFolderAlias, false) {
    this->name.AssignText(t_dualstring::TextMode::Committed, name);
    dataFolder.stored = true;
}

t_globalobject::~t_globalobject() = default;

void t_globalobject::Assign(const t_globalobject& other) {
    // Copying onto itself returns early, so OnChange is not fired.
    if (&other == this) return;
    AssignLayer(other);
    if (OnChange) OnChange(*this);
}

void t_globalobject::AssignLayer(const t_globalobject& other) {
    flags_ = other.flags_;
    flagStore = other.flagStore;
    alias_ = other.alias_;
    name = other.name;
    dataFolder = other.dataFolder;
    textFolder = other.textFolder;
    recordFolder = other.recordFolder;
    recordTemplateFolder = other.recordTemplateFolder;
    section = other.section;
    subsection = other.subsection;
    defaultRecordTemplate = other.defaultRecordTemplate;
    secondTemplate = other.secondTemplate;
    recordRefresh = other.recordRefresh;
    recordDecimalChar = other.recordDecimalChar;
}

void t_globalobject::SetFlag(int bit, bool value) {
    // An out-of-range bit or an unchanged value does nothing, so FlagChanged is reached only on a
    // real change.
    if (bit < 0 || bit > 31 || flags_.Get(bit) == value) return;
    flags_.Set(bit, value);
    FlagChanged(bit, value);
}

void t_globalobject::FlagChanged(int, bool) {}

std::string t_globalobject::GetText(int) const {
    return {};
}

void t_globalobject::SetText(int, std::string_view) {}

namespace {

void loadPath(const t_globalobject& object, const t_reginifile& store, std::string_view key,
              t_dualstring& text) {
    // A missing key leaves the text untouched; a present one is converted back from the alias
    // before it is committed.
    if (const auto stored = ReadTextIfPresent(store, key))
        text.AssignText(t_dualstring::TextMode::Committed, object.InternalPath(*stored));
}

} // namespace

void t_globalobject::Load(int kind, std::string_view file, int) {
    t_reginifile store(kind, section, file);
    // The current flag word is the default, so a missing key leaves the flags as they are.
    if (flagStore)
        flags_.SetBits(static_cast<std::uint32_t>(
            store.ReadInteger(kFlagsKey, static_cast<std::int32_t>(flags_.Bits()))));
    if (dataFolder.stored) loadPath(*this, store, kDataFolderKey, dataFolder);
    if (textFolder.stored) loadPath(*this, store, kTextFolderKey, textFolder);
    // The data and text folders come from the main section. From here on the same store addresses
    // the subsection, so the record keys below live there. Save switches at the same point, and
    // moving a key across this line in only one of the two would make them disagree.
    store.SetPath(t_reginifile::PathLevel::Subsection, subsection);
    loadPath(*this, store, kRecordFolderKey, recordFolder);
    loadPath(*this, store, kRecordTemplateFolderKey, recordTemplateFolder);
    if (const auto stored = ReadTextIfPresent(store, kDefaultRecordTemplateKey))
        defaultRecordTemplate = InternalPath(*stored);
    recordRefresh = store.ReadBool(kRecordRefreshKey, recordRefresh);
    if (const auto stored = ReadTextIfPresent(store, kRecordDecimalCharKey))
        recordDecimalChar = *stored == "," ? ',' : '.';
}

bool t_globalobject::Save(int kind, std::string_view file, int) const {
    t_reginifile store(kind, section, file);
    if (flagStore) store.WriteInteger(kFlagsKey, static_cast<std::int32_t>(flags_.Bits()));
    if (dataFolder.stored) store.WriteText(kDataFolderKey, ExternalPath(dataFolder.Text()));
    if (textFolder.stored) store.WriteText(kTextFolderKey, ExternalPath(textFolder.Text()));
    store.SetPath(t_reginifile::PathLevel::Subsection, subsection);
    store.WriteText(kRecordFolderKey, ExternalPath(recordFolder.Text()));
    store.WriteText(kRecordTemplateFolderKey, ExternalPath(recordTemplateFolder.Text()));
    store.WriteText(kDefaultRecordTemplateKey, ExternalPath(defaultRecordTemplate));
    store.WriteBool(kRecordRefreshKey, recordRefresh);
    store.WriteChar(kRecordDecimalCharKey, recordDecimalChar);
    return store.Flush();
}

bool t_globalobject::LoadWithEvents(int kind, std::string_view file, int option) {
    // The handler is copied first so that it still exists if it replaces OnLoad while it runs; the
    // same copy is called for both phases.
    const t_event event = OnLoad; // the handler may replace itself
    if (event && event(*this, EventPhase::Before)) return false;
    Load(kind, file, option);
    // The After result is discarded, and Load reports no failure, so a call that is not vetoed
    // returns true.
    if (event) event(*this, EventPhase::After);
    return true;
}

bool t_globalobject::SaveWithEvents(int kind, std::string_view file, int option) {
    const t_event event = OnSave;
    if (event && event(*this, EventPhase::Before)) return false;
    const bool written = Save(kind, file, option);
    // After is called even when the store could not be written; the write result is what the
    // caller gets.
    if (event) event(*this, EventPhase::After);
    return written;
}
