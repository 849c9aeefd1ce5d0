#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// Numbered message texts: every text the operator sees comes from the program's table.

// Texts that several parts of the program show.
struct MessageText {
    enum : int {
        ErrorCaption = 7288,      // "%s - error message"
        AlreadyRunning = 7289,    // another instance runs on this configuration
        FolderNotWritable = 7290, // the program folder cannot be written (no lock, no journal)
        MissingText = 7470,       // a text number the table does not hold
        ReadFileError = 7990,     // "Error reading file %s."
        WriteFileError = 7991,    // "Error writing file %s."
    };
};

// The whole text of `number` after escape processing (item 0), or its n-th ";" item
// (items counted from 1). A missing number gives the empty text.
std::string LoadText(int number, int item = 0);

// True when the table holds a non-empty text for `number`.
bool HasText(int number);

// One value for a printf-like placeholder. Numbers are always written with "." as decimal
// separator, whatever the process locale says.
class FormatArg {
public:
    enum class Kind { Integer, Real, Text };
    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    FormatArg(T v) : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(v)) {}
    FormatArg(double v) : kind_(Kind::Real), real_(v) {}
    FormatArg(float v) : kind_(Kind::Real), real_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}

    Kind kind() const { return kind_; }
    std::int64_t integer() const { return integer_; }
    double real() const { return real_; }
    const std::string& text() const { return text_; }

private:
    Kind kind_;
    std::int64_t integer_ = 0;
    double real_ = 0.0;
    std::string text_;
};

// printf-like formatting (%s, %d, %5.2f, %x, %c, %%, …). Unlike printf it never reads past
// the given values: a placeholder without a value formats as empty text or 0, and a value of
// the wrong kind is converted to the placeholder's kind.
std::string FormatString(std::string_view format, std::initializer_list<FormatArg> args);

template <typename... Args> std::string FormatText(int number, const Args&... args) {
    return FormatString(LoadText(number), {FormatArg(args)...});
}

template <typename... Args> std::string FormatTextItem(int number, int item, const Args&... args) {
    return FormatString(LoadText(number, item), {FormatArg(args)...});
}

// Common words (texts 7248 to 7257) by a two-digit code: tens digit = row, units digit = item.
// Codes outside 1..99 and codes ending in 0 yield the empty word.
std::string CommonWord(int code, std::string_view prefix = {}, std::string_view suffix = {});
// The common words the program asks for.
struct CommonWordCode {
    enum : int {
        Close = 8,
        Help = 17,
        Information = 21,
        Warning = 23,
        Error = 24,
        PleaseConfirm = 26,
        Settings = 41,
        File = 51,
        Save = 54,
        Copy = 56,
        Print = 57,
        Parameter = 59,
    };
};

// File-dialog filters: kinds 1 to 8 are fixed, kind 0 is built from a name and a mask.
std::string FileFilter(int kind, std::string_view name = {}, std::string_view mask = {});

// Text 7991, "Error writing file %s.", with the system's reason after it ("(No space left on
// device)") when `error`, an errno value, gives one: the operator can then tell a full disk
// from a folder without permission.
std::string WriteFileErrorText(const std::string& path, int error);
