/*
 * Maps settings onto IniFile objects: INI kinds address the named file by section and key, while
 * registry kinds put typed "sz:" and "dword:" values into one shared registry store file, under a
 * section per full key path. Process-wide StoreDefaults, reached through defaults(), decide what
 * the Default kind and an empty base mean at the moment an accessor opens. Open resolves the kind,
 * opens the file in openFile and then derives the section names in recomputePaths. Each read and
 * write then picks the section that belongs to its value type, and lists go through readList and
 * joinList.
 */
#include "settings/reginifile.h"

#include "base/textutil.h"

#include "base/numbertext.h"
#include "base/programfile.h"
#include "settings/inifile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

// Written integer items are cut to this length; a 32-bit item is at most 11 characters
// ("-2147483648") in decimal and 9 in hexadecimal.
constexpr size_t kMaxListItemLength = 30;

// Value types of the registry store.
constexpr std::string_view kStringType = "sz:";
// Followed by hexadecimal digits of the value's 32 bits, as registryIntegerText writes them.
constexpr std::string_view kIntegerType = "dword:";

// Indexed by root_, which Open keeps at 1 to 7 for registry kinds; entry 0 belongs to INI kinds
// and adds nothing to a joined path.
const char* const kRootNames[] = {
    "",           "HKEY_LOCAL_MACHINE",    "HKEY_CURRENT_USER",   "HKEY_CLASSES_ROOT",
    "HKEY_USERS", "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

// An unset optional means the fallback computed at call time from ProgramFile or ProgramFolder; an
// empty registryFile means the XDG default.
struct StoreDefaults {
    int kind = StoreKind::IniFile;
    std::optional<std::string> applicationName, mainLocation, historyLocation;
    std::string registryFile;
};

// A function-local static is constructed on first use, so the defaults are valid even when reached
// during the static initialisation of another translation unit.
StoreDefaults& defaults() {
    static StoreDefaults d;
    return d;
}

// "Main\Protokoll\\" becomes "Main\Protokoll"; a text of backslashes only becomes empty.
std::string withoutTrailingSeparators(std::string s) {
    while (!s.empty() && s.back() == '\\')
        s.pop_back();
    return s;
}

// "\Software\NUV\kiv\" becomes "Software\NUV\kiv", so a root name can be put in front with a
// single separator.
std::string withoutOuterSeparators(std::string s) {
    s = withoutTrailingSeparators(std::move(s));
    const size_t first = s.find_first_not_of('\\');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// Kind 0 reaches this only when the default kind is 0 itself; negative kinds and IniFile (10) are
// INI kinds.
bool isRegistryKind(int effectiveKind) {
    return effectiveKind >= 0 && effectiveKind <= 7;
}

// 1 to 8 hexadecimal digits.
std::optional<std::uint32_t> parseHexDigits(std::string_view t) {
    // At most 8 digits keep the value inside 32 bits ("FFFFFFFF" is 4294967295); an empty text, as
    // after a lone "$", is refused.
    if (t.empty() || t.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : t) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// Optional sign and 1 to 10 decimal digits.
std::optional<std::int64_t> parseDecimal(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // The sign is removed first, so "-" alone is refused; ten digits keep v below 10^10, far
    // inside 64 bits, and the callers check the 32-bit range.
    if (t.empty() || t.size() > 10) return std::nullopt;
    std::int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

// "$" hexadecimal (the 32 bits as they are, so $FFFFFFFF is -1) or a decimal integer.
std::optional<std::int32_t> parseInteger(std::string_view text) {
    const std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '$') {
        const auto v = parseHexDigits(t.substr(1));
        if (!v) return std::nullopt;
        // The bit pattern is kept: "$FFFFFFFF" gives -1 and "$80000000" gives INT32_MIN.
        return static_cast<std::int32_t>(*v);
    }
    const auto v = parseDecimal(t);
    // Decimal text does not wrap: "3000000000" is refused rather than read as a negative number.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::optional<std::uint32_t> parseCardinal(std::string_view text) {
    const std::string_view t = TrimBlanks(text);
    // Hexadecimal accepts all 32 bits; decimal refuses negatives and values above 4294967295.
    if (!t.empty() && t.front() == '$') return parseHexDigits(t.substr(1));
    const auto v = parseDecimal(t);
    if (!v || *v < 0 || *v > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

std::optional<std::uint8_t> parseByte(std::string_view text) {
    const auto v = parseCardinal(text);
    // "256" or "$100" is refused, so a list read leaves that element unchanged.
    if (!v || *v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*v);
}

std::optional<double> parseReal(std::string_view text) {
    bool valid = false;
    // The 0.0 passed as fallback is discarded; only the validity flag decides.
    const double v = ParseNumber(text, 0.0, &valid);
    if (!valid) return std::nullopt;
    return v;
}

std::string hexText(std::uint32_t value) {
    // Zero is the only value written without leading zeros; every other value gets all eight
    // digits, e.g. 255 gives "$000000FF".
    if (value == 0) return "$0";
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "$00000000";
    for (int i = 8; i >= 1; --i) {
        out[static_cast<size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return out;
}

std::string registryIntegerText(std::int32_t value) {
    // Drops the "$": -1 gives "dword:FFFFFFFF" and 0 gives "dword:0", which parseHexDigits still
    // reads because one digit is enough.
    return std::string(kIntegerType) + hexText(static_cast<std::uint32_t>(value)).substr(1);
}

size_t usableCount(int count, size_t available) {
    // A count of zero or less takes nothing, and a count larger than the span is cut to its size,
    // so list code never goes past the span.
    return count <= 0 ? 0 : std::min(static_cast<size_t>(count), available);
}

template <typename T, typename Parse>
int readList(const std::optional<std::string>& text, int count, std::span<T> values, Parse parse) {
    const size_t limit = usableCount(count, values.size());
    // A missing or empty value returns 0 before any element is touched.
    if (!text || text->empty()) return 0;
    size_t found = 0, start = 0;
    while (found < limit) {
        const size_t comma = text->find(',', start);
        const std::string_view item = std::string_view(*text).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start);
        // An unparseable or empty item is still counted, so the result is the number of items
        // visited: "1,,x,4" sets elements 0 and 3, leaves 1 and 2 alone and returns 4; "1,2,"
        // returns 3.
        if (const auto v = parse(item)) values[found] = *v;
        ++found;
        // Without this break, start would wrap from npos to 0 and the list would be read again
        // from its beginning.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return static_cast<int>(found);
}

template <typename T, typename Format>
std::string joinList(int count, std::span<const T> values, Format format) {
    std::string out;
    // No separator follows the last item; a count of zero gives an empty text, which the callers
    // still write.
    const size_t n = usableCount(count, values.size());
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) out += ',';
        out += format(values[i]);
    }
    return out;
}

std::string integerItem(std::int32_t value, bool hexadecimal) {
    // Hexadecimal items carry the bit pattern, so -1 gives "$FFFFFFFF", which parseInteger reads
    // back as -1.
    std::string item =
        hexadecimal ? hexText(static_cast<std::uint32_t>(value)) : std::to_string(value);
    if (item.size() > kMaxListItemLength) item.resize(kMaxListItemLength);
    return item;
}

std::string defaultRegistryFile() {
    // XDG_CONFIG_HOME counts only when it is absolute; otherwise HOME, then the user's password
    // database entry, then "." are tried, giving "./.config/kiv/registry.ini" when none is known.
    // Evaluated on each call.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        folder = std::string(home && *home ? home : ".") + "/.config";
    }
    return folder + "/kiv/registry.ini";
}

} // namespace

// ---------------------------------------------------------------------------------------------

std::string JoinPathList(std::initializer_list<std::string_view> parts) {
    // While the result is empty each part replaces it, so leading empty parts vanish and a leading
    // "\" of the first part stays. Only one leading "\" of a later part is dropped, so "A" and
    // "\\B" give "A\\B".
    std::string out;
    for (std::string_view raw : parts) {
        std::string_view part = TrimBlanks(raw);
        if (out.empty()) {
            out = part;
            continue;
        }
        if (out.back() != '\\') out += '\\';
        if (!part.empty() && part.front() == '\\') part.remove_prefix(1);
        out += part;
    }
    return out;
}

void SetStoreDefaults(int defaultKind, std::string_view applicationName,
                      std::string_view mainLocation, std::string_view historyLocation) {
    StoreDefaults& d = defaults();
    d.kind = defaultKind;
    // Empty texts are kept as set values, so an empty mainLocation makes MainSettingsFile return
    // an empty name instead of the fallback.
    d.applicationName = std::string(applicationName);
    d.mainLocation = std::string(mainLocation);
    d.historyLocation = std::string(historyLocation);
}

void ResetStoreDefaults() {
    // The registry store file is left as SetRegistryStoreFile set it.
    StoreDefaults& d = defaults();
    d.kind = StoreKind::IniFile;
    d.applicationName.reset();
    d.mainLocation.reset();
    d.historyLocation.reset();
}

int DefaultStoreKind() {
    return defaults().kind;
}

std::string MainSettingsFile() {
    const StoreDefaults& d = defaults();
    // The fallback is computed on every call, so it follows the program location at that moment.
    return d.mainLocation ? *d.mainLocation : ProgramFile("INI");
}

std::string HistorySettingsFile() {
    const StoreDefaults& d = defaults();
    return d.historyLocation ? *d.historyLocation : ProgramFolder() + "VAZEZUV.INI";
}

std::string ApplicationName() {
    // Empty when unset; a registry base derived from it is then "\Software\NUV\".
    return defaults().applicationName.value_or(std::string());
}

std::string HistorySection(std::string_view name) {
    return JoinPath("History", name);
}

void SetRegistryStoreFile(std::string_view path) {
    defaults().registryFile = std::string(path);
}

std::string RegistryStoreFile() {
    const std::string& set = defaults().registryFile;
    // An empty setting means the default path, computed anew on each call.
    return set.empty() ? defaultRegistryFile() : set;
}

// ---------------------------------------------------------------------------------------------

t_reginifile::t_reginifile() = default;

// Everything goes through Open; the default constructor instead leaves file_ null, so reads give
// their defaults and writes do nothing until Open is called.
t_reginifile::t_reginifile(int kind, std::string_view section, std::string_view base) {
    Open(kind, section, base);
}

t_reginifile::~t_reginifile() = default;

void t_reginifile::Open(int kind, std::string_view section, std::string_view base) {
    file_.reset(); // writes what the previous store still holds
    // If the default kind is itself Default (0), the effective kind 0 counts as a registry kind.
    const int effective = kind == StoreKind::Default ? DefaultStoreKind() : kind;
    registry_ = isRegistryKind(effective);
    // Kinds 0 and 1 both map to HKEY_LOCAL_MACHINE; INI kinds keep root 0.
    root_ = registry_ ? std::max<int>(effective, StoreKind::LocalMachine) : 0;
    base_ = TrimBlanks(base);
    section_ = TrimBlanks(section);
    subsection_.clear();
    registryFolderMade_ = false;
    // openFile comes first because it may fill an empty base_, which recomputePaths needs for the
    // key path.
    openFile();
    recomputePaths();
}

void t_reginifile::openFile() {
    // With the default kind IniFile, a CurrentUser accessor of application "kiv" gets the base
    // "\Software\NUV\kiv".
    if (base_.empty()) {
        // The main settings location; for a registry kind while the program itself keeps its
        // settings in an INI file, that is the key the start-up would have chosen.
        if (registry_ == isRegistryKind(DefaultStoreKind()))
            base_ = MainSettingsFile();
        else
            base_ = registry_ ? "\\Software\\NUV\\" + ApplicationName() : ProgramFile("INI");
    }
    // Registry kinds use base_ only as a key path and share the registry store file; INI kinds
    // open base_ itself.
    file_ = std::make_unique<IniFile>(registry_ ? RegistryStoreFile() : base_);
}

void t_reginifile::recomputePaths() {
    // For CurrentUser, base "\Software\NUV\kiv", section "Main" and subsection "Protokoll":
    // iniSection_ is "Main\Protokoll", integerSection_ "Main", and registrySection_
    // "HKEY_CURRENT_USER\Software\NUV\kiv\Main\Protokoll". All are computed for every kind, though
    // registrySection_ is read only for registry kinds.
    keyPath_ = JoinPath(base_, section_, subsection_);
    iniSection_ = withoutTrailingSeparators(JoinPath(section_, subsection_));
    integerSection_ = withoutTrailingSeparators(section_);
    registrySection_ = JoinPath(kRootNames[root_], withoutOuterSeparators(keyPath_));
    // An empty subsection leaves a trailing "\" from JoinPath, which would name a different
    // section.
    registrySection_ = withoutTrailingSeparators(registrySection_);
}

void t_reginifile::SetPath(int level, std::string_view name) {
    // Without an open store the name is not even kept.
    if (!file_) return;
    switch (level) {
    case PathLevel::Base:
        // Releasing the file first writes its pending changes, as in Open; an empty name falls
        // back in openFile to the main settings location.
        file_.reset();
        base_ = TrimBlanks(name);
        openFile();
        break;
    case PathLevel::Section:
        section_ = TrimBlanks(name);
        break;
    case PathLevel::Subsection:
        subsection_ = TrimBlanks(name);
        break;
    default:
        // An unknown level changes nothing and skips the recomputation.
        return;
    }
    recomputePaths();
}

bool t_reginifile::Flush() {
    // With no file there is nothing to write, so that counts as success.
    return file_ ? file_->Flush() : true;
}

std::optional<std::string> t_reginifile::readString(std::string_view key, bool wholeValue) const {
    if (!file_) return std::nullopt;
    if (registry_) {
        std::optional<std::string> raw = file_->Read(registrySection_, key);
        // A registry value must carry the "sz:" type; a "dword:" or untyped value reads as
        // missing, and registry texts are never cut.
        if (!raw || raw->compare(0, kStringType.size(), kStringType) != 0) return std::nullopt;
        return raw->substr(kStringType.size());
    }
    std::optional<std::string> value = file_->Read(iniSection_, key);
    // Lists pass wholeValue, so they are not cut.
    if (value && !wholeValue && value->size() > kMaxIniValueLength)
        value->resize(kMaxIniValueLength);
    return value;
}

// Unlike the INI files next to the program, the registry store lives in a folder that may not
// exist yet.
void t_reginifile::makeRegistryFolder() {
    // Tried once per Open; the error code is discarded, so a folder that cannot be made is not
    // tried again here.
    if (registryFolderMade_) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file_->Path()).parent_path(), ec);
    registryFolderMade_ = true;
}

void t_reginifile::writeString(std::string_view key, std::string_view text) {
    if (!file_) return;
    if (registry_) {
        makeRegistryFolder();
        // Strings get the "sz:" type so that readString accepts them.
        file_->Write(registrySection_, key, std::string(kStringType) + std::string(text));
    } else {
        file_->Write(iniSection_, key, text);
    }
}

std::string t_reginifile::ReadText(std::string_view key, std::string_view defaultValue) const {
    std::optional<std::string> value = readString(key, false);
    // An INI value that is present but empty returns "", not the default.
    return value ? std::move(*value) : std::string(defaultValue);
}

size_t t_reginifile::ReadTextInto(std::string_view key, std::string_view defaultValue,
                                  size_t maximumLength, std::span<char> buffer) const {
    // An empty buffer has no room even for the zero, so nothing is written.
    if (buffer.empty()) return 0;
    const std::string text = ReadText(key, defaultValue);
    // For a buffer of 8, the text "ABCDEFGHIJ" and a maximum of 20, n is 7 and buffer[7] gets the
    // zero.
    const size_t n = std::min({text.size(), maximumLength, buffer.size() - 1});
    std::copy_n(text.data(), n, buffer.data());
    buffer[n] = '\0';
    return n;
}

std::int32_t t_reginifile::ReadInteger(std::string_view key, std::int32_t defaultValue,
                                       std::int32_t maximum, std::int32_t minimum) const {
    std::optional<std::int32_t> value;
    if (file_ && registry_) {
        const std::optional<std::string> raw = file_->Read(registrySection_, key);
        // The registry requires the "dword:" type and 1 to 8 hexadecimal digits, with no blanks
        // around them.
        if (raw && raw->compare(0, kIntegerType.size(), kIntegerType) == 0)
            if (const auto v = parseHexDigits(std::string_view(*raw).substr(kIntegerType.size())))
                value = static_cast<std::int32_t>(*v);
    } else if (file_) {
        // INI integers come from the section without subsection, where WriteInteger puts them.
        if (const std::optional<std::string> raw = file_->Read(integerSection_, key))
            value = parseInteger(*raw);
    }
    std::int32_t result = value.value_or(defaultValue);
    // The default is clamped as well: a default of 5 with maximum 3 and minimum 0 gives 3. The
    // default bounds 0 and 0 turn clamping off.
    if (minimum < maximum) result = std::clamp(result, minimum, maximum);
    return result;
}

double t_reginifile::ReadReal(std::string_view key, double maximum, double minimum,
                              double defaultValue) const {
    std::optional<std::string> text = readString(key, false);
    if (!text) return defaultValue;
    // "1,234.5" has two separators and gives the default rather than a wrong number.
    if (std::count_if(text->begin(), text->end(), [](char c) { return c == '.' || c == ','; }) > 1)
        return defaultValue;
    std::replace(text->begin(), text->end(), ',', '.');
    const std::optional<double> value = parseReal(*text);
    if (!value) return defaultValue;
    // Unlike ReadInteger, the default is returned unclamped.
    return maximum > minimum ? std::clamp(*value, minimum, maximum) : *value;
}

bool t_reginifile::ReadBool(std::string_view key, bool defaultValue) const {
    // Clamping to [0, 1] makes "7" true and "-2" false; a non-number gives the default.
    return ReadInteger(key, defaultValue ? 1 : 0, 1, 0) == 1;
}

char t_reginifile::ReadChar(std::string_view key, char defaultValue) const {
    const std::optional<std::string> text = readString(key, false);
    // "" and "ab" both give the default.
    return text && text->size() == 1 ? text->front() : defaultValue;
}

int t_reginifile::ReadIntegerList(std::string_view key, int count,
                                  std::span<std::int32_t> values) const {
    return readList(readString(key, true), count, values, parseInteger);
}

int t_reginifile::ReadCardinalList(std::string_view key, int count,
                                   std::span<std::uint32_t> values) const {
    return readList(readString(key, true), count, values, parseCardinal);
}

int t_reginifile::ReadByteList(std::string_view key, int count,
                               std::span<std::uint8_t> values) const {
    return readList(readString(key, true), count, values, parseByte);
}

int t_reginifile::ReadRealList(std::string_view key, int count, std::span<double> values) const {
    // Commas separate items here, so a decimal comma, which ReadReal accepts, splits the number
    // into two items.
    return readList(readString(key, true), count, values, parseReal);
}

void t_reginifile::WriteText(std::string_view key, std::string_view text) {
    writeString(key, text);
}

void t_reginifile::WriteTextBuffer(std::string_view key, std::span<const char> buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), '\0');
    // Without a zero the whole buffer is written.
    writeString(key, std::string_view(buffer.data(), static_cast<size_t>(end - buffer.begin())));
}

void t_reginifile::WriteInteger(std::string_view key, std::int32_t value) {
    if (!file_) return;
    if (registry_) {
        makeRegistryFolder();
        file_->Write(registrySection_, key, registryIntegerText(value));
    } else {
        // Decimal, into the section without subsection, where ReadInteger and ReadBool look.
        file_->Write(integerSection_, key, std::to_string(value));
    }
}

void t_reginifile::WriteBool(std::string_view key, bool value) {
    WriteInteger(key, value ? 1 : 0);
}

void t_reginifile::WriteHex(std::string_view key, std::uint32_t value) {
    // Written through writeString, so it lands in the section of texts and, in the registry store,
    // as an "sz:" value.
    writeString(key, hexText(value));
}

void t_reginifile::WriteReal(std::string_view key, int decimals, double value) {
    writeString(key, FormatNumber(decimals, value));
}

void t_reginifile::WriteChar(std::string_view key, char character) {
    writeString(key, std::string_view(&character, 1));
}

void t_reginifile::WriteIntegerList(std::string_view key, int count, bool hexadecimal,
                                    std::span<const std::int32_t> values) {
    writeString(
        key, joinList(count, values, [&](std::int32_t v) { return integerItem(v, hexadecimal); }));
}

void t_reginifile::WriteCardinalList(std::string_view key, int count,
                                     std::span<const std::uint32_t> values) {
    writeString(key, joinList(count, values, [](std::uint32_t v) { return std::to_string(v); }));
}

void t_reginifile::WriteBoolList(std::string_view key, int count,
                                 std::span<const std::uint8_t> values) {
    // Any nonzero byte is written as 1.
    writeString(key,
                joinList(count, values, [](std::uint8_t v) { return std::string(v ? "1" : "0"); }));
}

void t_reginifile::WriteBoolList(std::string_view key, int count, std::span<const bool> values) {
    writeString(key, joinList(count, values, [](bool v) { return std::string(v ? "1" : "0"); }));
}

void t_reginifile::WriteRealList(std::string_view key, int count, std::span<const double> values,
                                 int decimals) {
    writeString(key, joinList(count, values, [&](double v) { return FormatNumber(decimals, v); }));
}

void t_reginifile::DeleteValue(std::string_view key) {
    if (!file_) return;
    // For INI kinds only the section of texts is searched.
    file_->DeleteKey(registry_ ? registrySection_ : iniSection_, key);
}

void t_reginifile::EraseSection() {
    if (!file_) return;
    // The registry store erases the key with everything below it; INI files erase the section
    // without subsection.
    if (registry_)
        file_->EraseSectionTree(registrySection_);
    else
        file_->EraseSection(integerSection_);
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<t_reginifile> OpenForPath(int kind, std::string_view path, std::string& key) {
    // "Main\Protokoll\Pfad" gives the section "Main\Protokoll" and the key "Pfad"; a path without
    // "\" is all key, with an empty section.
    const size_t last = path.rfind('\\');
    const std::string_view section =
        last == std::string_view::npos ? std::string_view() : path.substr(0, last);
    key = std::string(TrimBlanks(last == std::string_view::npos ? path : path.substr(last + 1)));
    // No base is passed, so the store is the kind's main settings location.
    return std::make_unique<t_reginifile>(kind, section);
}

void SettingByPath(int mode, std::string_view path, std::string& value) {
    // Other modes return before any store is opened and leave value untouched.
    if (mode != SettingMode::Read && mode != SettingMode::Write) return;
    std::string key;
    const std::unique_ptr<t_reginifile> store = OpenForPath(StoreKind::Default, path, key);
    // Reading passes value itself as the default, so a missing key leaves it as it was.
    if (mode == SettingMode::Read)
        value = store->ReadText(key, value);
    else
        store->WriteText(key, value);
}

int ReadIniIntegerList(const std::string& file, std::string_view section, std::string_view key,
                       std::span<std::int32_t> values, int count) {
    // The file is opened directly, bypassing the store kinds, and its value is read whole, without
    // the 1024-character cut.
    const IniFile ini(file);
    return readList(ini.Read(section, key), count, values, parseInteger);
}

void WriteIniIntegerList(const std::string& file, std::string_view section, std::string_view key,
                         std::span<const std::int32_t> values, int count, bool hexadecimal) {
    IniFile ini(file);
    // Same format as WriteIntegerList, so both ReadIniIntegerList and ReadIntegerList read it.
    ini.Write(section, key,
              joinList(count, values, [&](std::int32_t v) { return integerItem(v, hexadecimal); }));
}
