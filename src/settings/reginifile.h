#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The INI files themselves, and TidyIniFile for the callers that save settings.
#include "settings/inifile.h"

// The settings accessor: every persistent setting is read and written through it. It hides
// whether the settings live in an INI file or in the registry store, addresses values by
// section, optional subsection and key, and converts numbers, characters, booleans and
// comma-separated lists with the program's own number text ("." as separator, whatever the
// process locale says).
//
// Store kinds (StoreKind; Default means the default kind set at start-up):
//   above 7 (IniFile is used)  INI file; the base is the file name
//   2..7                       registry store with the roots CURRENT_USER, CLASSES_ROOT,
//                              USERS, PERFORMANCE_DATA, CURRENT_CONFIG, DYN_DATA
//   1, or 0 while the default kind is 0 as well: registry store, root LOCAL_MACHINE
//   negative                   INI file (the kind is a 32-bit set; read unsigned it is above 7)
//
// This platform has no registry, so the registry kinds keep their values in a second INI file
// (RegistryStoreFile()) with one section per full key path, "ROOT\base\section\subsection".
// As in a registry, every value has a type: strings are stored as "sz:text", integers as
// "dword:" and eight hexadecimal digits. A value of the other type (or one without a type,
// e.g. typed in by hand) reads as the default.
//
// Where INI values go: texts, characters, numbers with decimals, lists and hexadecimal values
// use the INI section name (section and subsection joined); integers and booleans always use
// the section alone. Reading uses the same rule, so what is written reads back unchanged.
// Registry kinds keep every value under the full key path.
//
// An accessor is opened for one group of settings, used and destroyed at once. Its changes
// reach the disk when it is destroyed or flushed (see inifile.h for how files are written);
// reads through any accessor see them at once.
struct StoreKind {
    enum : int {
        Default = 0,
        LocalMachine = 1,
        CurrentUser = 2,
        ClassesRoot = 3,
        Users = 4,
        PerformanceData = 5,
        CurrentConfig = 6,
        DynData = 7,
        IniFile = 10,
    };
};

class t_reginifile {
public:
    struct PathLevel {
        enum : int { Base = 0, Section = 1, Subsection = 2 };
    };

    t_reginifile();
    // Open(kind, section, base).
    t_reginifile(int kind, std::string_view section, std::string_view base = {});
    ~t_reginifile();
    t_reginifile(const t_reginifile&) = delete;
    t_reginifile& operator=(const t_reginifile&) = delete;

    // Opens the store. INI kinds: the base is the file name; registry kinds: the base key
    // (e.g. "\Software\NUV\kiv"). An empty base means the main settings location. An
    // accessor that was open before is flushed first.
    void Open(int kind, std::string_view section, std::string_view base = {});

    // A PathLevel; an empty name removes the subsection.
    void SetPath(int level, std::string_view name);

    // Writes the changes made so far; false when the file could not be written.
    bool Flush();

    bool IsOpen() const { return file_ != nullptr; }
    bool IsRegistry() const { return registry_; }
    const std::string& Base() const { return base_; }
    const std::string& Section() const { return section_; }
    const std::string& Subsection() const { return subsection_; }
    // The INI section of texts and lists: section\subsection, or the section alone.
    const std::string& IniSection() const { return iniSection_; }
    // The registry key path: base\section\subsection.
    const std::string& KeyPath() const { return keyPath_; }

    // The value (INI: at most 1024 characters), or the default when it is missing (or, in the
    // registry store, not a string).
    std::string ReadText(std::string_view key, std::string_view defaultValue = {}) const;
    // ReadText cut to `maximumLength` characters and to what fits into the buffer with its
    // terminating zero. Returns the number of characters copied.
    size_t ReadTextInto(std::string_view key, std::string_view defaultValue, size_t maximumLength,
                        std::span<char> buffer) const;
    // Decimal or "$" hexadecimal (INI), an integer value (registry), else the default; the
    // result is clamped into [minimum, maximum] when minimum < maximum.
    std::int32_t ReadInteger(std::string_view key, std::int32_t defaultValue,
                             std::int32_t maximum = 0, std::int32_t minimum = 0) const;
    // "1.5" and "1,5" read alike; a text with more than one "." or "," gives the default, as
    // does a text that is not a number. A number is clamped when maximum > minimum.
    double ReadReal(std::string_view key, double maximum, double minimum,
                    double defaultValue) const;
    bool ReadBool(std::string_view key, bool defaultValue) const;
    // The text when it is exactly one character, else the default.
    char ReadChar(std::string_view key, char defaultValue) const;

    // Comma-separated lists. At most `count` items (and no more than `values` holds) are
    // taken; an empty or unreadable item (or one outside the element type) leaves its element
    // as it was. Items are "$" hexadecimal (up to 8 digits) or decimal. Returns the number of
    // items found. Lists are read whole, never cut at 1024 characters, so that a long list
    // does not end in a truncated, wrong number.
    int ReadIntegerList(std::string_view key, int count, std::span<std::int32_t> values) const;
    int ReadCardinalList(std::string_view key, int count, std::span<std::uint32_t> values) const;
    int ReadByteList(std::string_view key, int count, std::span<std::uint8_t> values) const;
    // Decimal numbers with "." as separator.
    int ReadRealList(std::string_view key, int count, std::span<double> values) const;

    void WriteText(std::string_view key, std::string_view text);
    // The text up to its terminating zero (or the end of the buffer).
    void WriteTextBuffer(std::string_view key, std::span<const char> buffer);
    void WriteInteger(std::string_view key, std::int32_t value);
    void WriteBool(std::string_view key, bool value);
    // "$" and eight upper-case hexadecimal digits, "$0" for 0.
    void WriteHex(std::string_view key, std::uint32_t value);
    // FormatNumber(decimals, value); decimals -1: automatic.
    void WriteReal(std::string_view key, int decimals, double value);
    void WriteChar(std::string_view key, char character);
    void WriteIntegerList(std::string_view key, int count, bool hexadecimal,
                          std::span<const std::int32_t> values);
    void WriteCardinalList(std::string_view key, int count, std::span<const std::uint32_t> values);
    // 1 or 0 per element.
    void WriteBoolList(std::string_view key, int count, std::span<const std::uint8_t> values);
    void WriteBoolList(std::string_view key, int count, std::span<const bool> values);
    void WriteRealList(std::string_view key, int count, std::span<const double> values,
                       int decimals);

    // Removes the value (the INI file: from the section of texts).
    void DeleteValue(std::string_view key);
    // INI: the whole section (the section alone, without subsection); registry: the full key
    // path with the keys below it.
    void EraseSection();

private:
    std::optional<std::string> readString(std::string_view key, bool wholeValue) const;
    void writeString(std::string_view key, std::string_view text);
    void openFile();
    void makeRegistryFolder();
    void recomputePaths();

    int root_ = 0; // registry root kind
    bool registry_ = false;
    bool registryFolderMade_ = false;
    std::string base_, section_, subsection_, keyPath_;
    std::string iniSection_;      // texts, characters, reals, lists, hex values
    std::string integerSection_;  // integers and booleans
    std::string registrySection_; // the key path's section in the registry store
    std::unique_ptr<IniFile> file_;
};

// Paths: each part trimmed; a "\" is put after every non-empty part that does not end with
// one, and a leading "\" of the following part is dropped. JoinPath("Main", "Protokoll") is
// "Main\Protokoll", JoinPath("Main", "") is "Main\".
std::string JoinPathList(std::initializer_list<std::string_view> parts);
template <typename... Parts> std::string JoinPath(const Parts&... parts) {
    return JoinPathList({std::string_view(parts)...});
}

// The global store settings, set once at start-up. Until then the default kind is the INI
// file, the main settings file is ProgramFile("INI") and the history file is
// ProgramFolder() + "VAZEZUV.INI".
void SetStoreDefaults(int defaultKind, std::string_view applicationName,
                      std::string_view mainLocation, std::string_view historyLocation);
// Back to the state before SetStoreDefaults: the INI file, and the main and history files
// following ProgramFile and ProgramFolder wherever the program location is set. Whatever set
// them for a while (a test, a second start-up configuration) calls this when it is done, so
// that nothing after it writes to files that belonged to it.
void ResetStoreDefaults();
int DefaultStoreKind();
std::string MainSettingsFile();
std::string HistorySettingsFile();
std::string ApplicationName();
// JoinPath("History", name).
std::string HistorySection(std::string_view name);

// The file that stands in for the registry: $XDG_CONFIG_HOME/kiv/registry.ini, by default
// ~/.config/kiv/registry.ini. An empty path returns to that default.
void SetRegistryStoreFile(std::string_view path);
std::string RegistryStoreFile();

// A single value addressed by one path "section\...\key": opens the main settings location
// with the part before the last "\" as section and puts the part after it into `key`.
std::unique_ptr<t_reginifile> OpenForPath(int kind, std::string_view path, std::string& key);
struct SettingMode {
    enum : int {
        Read = 0, // into `value`; its current contents are the default
        Write = 1,
    };
};
// Other modes do nothing.
void SettingByPath(int mode, std::string_view path, std::string& value);

// Integer lists directly in an INI file (window positions and sizes): the same format as the
// accessor's lists.
int ReadIniIntegerList(const std::string& file, std::string_view section, std::string_view key,
                       std::span<std::int32_t> values, int count);
void WriteIniIntegerList(const std::string& file, std::string_view section, std::string_view key,
                         std::span<const std::int32_t> values, int count, bool hexadecimal);
