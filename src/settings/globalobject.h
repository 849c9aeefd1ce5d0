#pragma once
#include "settings/dualstring.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A set of 32 flags addressed by bit number; bits outside 0..31 read as clear and are not
// set.
class t_flagbits {
public:
    bool Get(int bit) const { return bit >= 0 && bit < 32 && ((bits_ >> bit) & 1u) != 0; }
    void Set(int bit, bool value);
    std::uint32_t Bits() const { return bits_; }
    void SetBits(std::uint32_t bits) { bits_ = bits; }

    bool operator==(const t_flagbits&) const = default;

private:
    std::uint32_t bits_ = 0;
};

// The alias that stands for the installation folder in stored paths.
inline constexpr char kProgramFolderAlias[] = "[PROGRAMM]";
// Folder and name texts hold at most this many characters.
inline constexpr int kMaxFolderLength = 260;

// The base layer of the program's global settings object: folders, the default record
// template, record options and the global flags.
//
// Each layer reads and writes its own keys through its own settings accessor and then hands
// over to the parameter groups it owns; Load and Save of a derived layer first run those of
// the layer below. A key missing in the store keeps the value the object has.
//
// Stored paths go through the folder alias: the installation folder is replaced by
// "[PROGRAMM]" when saving and put back when loading, so the settings survive moving the
// installation. The paths keep their case: this file system tells "Daten" from "DATEN", so
// upper-casing a path (harmless where names ignore case) would make it name another folder.
class t_globalobject {
public:
    struct EventPhase {
        enum : int { Before = 0, After = 1 };
    };
    // Called before loading (saving) and after it; returning true before vetoes the
    // operation. The result after is ignored.
    using t_event = std::function<bool(t_globalobject& sender, int phase)>;

    // The installation folder is given without trailing separator (one is removed).
    t_globalobject(std::string_view name, std::string_view installationFolder);
    virtual ~t_globalobject();
    t_globalobject(const t_globalobject&) = delete;
    t_globalobject& operator=(const t_globalobject&) = delete;

    // Copies every field and group of the layers this object and `other` share, then calls
    // OnChange. Events are not copied: they belong to the object they were set on (a copied
    // handler would act on the other object).
    void Assign(const t_globalobject& other);

    // The global flags ("Global-Flags"), bits 0..31; SetFlag calls FlagChanged after a real
    // change.
    bool Flag(int bit) const { return flags_.Get(bit); }
    void SetFlag(int bit, bool value);
    std::uint32_t FlagWord() const { return flags_.Bits(); }

    // Called after a flag really changed; bits 32..63 name the second flag word of the layers
    // that have one. Nothing here.
    virtual void FlagChanged(int bit, bool value);
    // Text slots for derived layers; empty here.
    virtual std::string GetText(int index) const;
    virtual void SetText(int index, std::string_view text);

    // Reads (writes) every key of the object and its groups from (to) the store of the given
    // kind and file (an empty file: the main settings). `option` is handed down the layers;
    // no layer of this program uses it. Save is true when every key reached the store.
    virtual void Load(int kind, std::string_view file, int option);
    virtual bool Save(int kind, std::string_view file, int option) const;

    // Load and Save between the phases of OnLoad (OnSave). False when vetoed (or, saving, when
    // the store could not be written).
    bool LoadWithEvents(int kind, std::string_view file, int option);
    bool SaveWithEvents(int kind, std::string_view file, int option);

    // The alias conversions for storing a path and after loading one.
    std::string ExternalPath(std::string_view path) const { return alias_.ToStored(path); }
    std::string InternalPath(std::string_view path) const { return alias_.FromStored(path); }
    const t_aliasstring& FolderAlias() const { return alias_; }

    // Whether "Global-Flags" is read and written.
    bool flagStore = false;
    t_dualstring name{kMaxFolderLength};
    t_dualstring dataFolder{kMaxFolderLength};           // "Daten-Verzeichnis", when stored
    t_dualstring textFolder{kMaxFolderLength};           // "Text-Verzeichnis", when stored
    t_dualstring recordFolder{kMaxFolderLength};         // "Protokoll-Verzeichnis"
    t_dualstring recordTemplateFolder{kMaxFolderLength}; // "Protokollvorlagen-Verzeichnis"
    std::string section = "Main";
    std::string subsection = "Protokoll";
    t_event OnLoad;
    t_event OnSave;
    // Told when Assign changed the object (the settings dialog copies its edits back so).
    std::function<void(t_globalobject& sender)> OnChange;
    std::string defaultRecordTemplate; // "Standard-Protokollvorlage"
    std::string secondTemplate;        // used by optional groups only; not stored
    bool recordRefresh = true;         // "Protokoll-Aktualisierung"
    char recordDecimalChar = '.';      // "Protokoll-Dezimalzeichen": "," or "."

protected:
    // Each layer copies its own fields when `other` has its layer, then calls the layer below.
    virtual void AssignLayer(const t_globalobject& other);
    void setFlagWord(std::uint32_t bits) { flags_.SetBits(bits); }

private:
    t_flagbits flags_;
    t_aliasstring alias_;
};
