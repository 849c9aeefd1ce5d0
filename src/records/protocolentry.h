#pragma once
#include "settings/stringlist.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One wildcard of measuring-record templates: its name as written in a template ("@NAME@",
// "@P[0]@"), the kind of value it stands for, where that value lives and how it is formatted.
//
// Type letters: S text, D number, U the time of a date-time, V its date (dd.mm.yy), E one text
// of a list per row (a line holding one is a table line). The lower-case s and d reach their
// value through a source that may have none at the moment (a file name exists only while a
// record is produced). Letters A C D I L M R W Y count as numeric (a formula accepts them); M
// marks a measured-value table; no entry of this program carries the other reserved letters.
class t_protocolentry : public t_listobject {
public:
    using TextSource = std::function<std::optional<std::string>()>;
    using NumberSource = std::function<std::optional<double>()>;
    // Where the value lives: nowhere (the list's owner supplies it), in something the caller
    // keeps alive as long as the entry, behind a source, or in the entry's own buffer.
    using Data = std::variant<std::monostate, const std::string*, const double*,
                              const std::vector<std::string>*, TextSource, NumberSource>;

    static constexpr int kMaxNameLength = 12;

    // The first character of `typeText` is the type letter, the second (or a blank) the
    // subtype. Without data and with `ownedSize` > 0 the entry keeps its own value (a text of
    // at most ownedSize - 1 characters, a number, or a list). An invalid name leaves it empty.
    t_protocolentry(std::string_view name, int ownedSize, Data data, int decimals, int length,
                    std::string_view typeText);
    // The anonymous entry "@".
    explicit t_protocolentry(std::string_view typeText, int ownedSize = 0, Data data = {},
                             int decimals = -1, int length = 0);

    // mode < 0 takes at most 12 characters as the bare text, mode 1 a text enclosed in "@"
    // (14 characters), mode 0 decides by the enclosing "@". `strict` refuses ",", "[" and "]".
    // False leaves the entry as it was.
    bool SetName(std::string_view text, int mode, bool strict);
    const std::string& Name() const { return name_; }
    // The name without the enclosing "@" (the list's key): "P[0]".
    std::string InnerName() const;
    // The name up to its first character outside letters, digits, "-" and "_": "P".
    std::string BareName() const;

    std::unique_ptr<t_listobject> Clone() const override;

    char Type() const { return type_; }
    char Subtype() const { return subtype_; }
    bool IsNumeric() const { return IsNumericType(type_); }
    static bool IsNumericType(char type);
    // E and M lines repeat once per row.
    bool IsTable() const { return type_ == 'E' || type_ == 'M'; }
    // The value can only be had through a reference (lower-case letters).
    bool HasData() const { return !std::holds_alternative<std::monostate>(data_) || owned_; }

    // The value as text, formatted by the current length and decimals; nothing when there is
    // no data or its source has nothing now.
    std::optional<std::string> ValueText() const;
    // The wildcard an editor inserts for this entry.
    std::string WildcardText(int i, int j, int length, int decimals) const;
    // The number of rows of a table entry (E: the texts of its list).
    int RowCount() const;

    // The entry's own value (owned entries only; ignored otherwise).
    void SetOwnedText(std::string_view text);
    void SetOwnedNumber(double value);
    void SetOwnedList(std::vector<std::string> texts);

    bool enabled = true;
    int descriptionText = 0; // LoadText(descriptionText, descriptionItem); 0 none
    int descriptionItem = 0;
    int length = 0;    // 0 natural, > 0 right-aligned, < 0 left-aligned in |length|
    int decimals = -1; // -1 automatic
    // Read from the entry's name, then from each occurrence in a template.
    int indexMode = 0; // 0, 1 or 2 indexes
    int indexI = 0, indexJ = 0;
    int row = 0;
    int startRow = 0;

private:
    struct Owned {
        int size = 0;
        std::string text;
        double number = 0;
        std::vector<std::string> list;
    };

    std::string name_;
    char type_ = 'S';
    char subtype_ = ' ';
    Data data_;
    std::unique_ptr<Owned> owned_;
};

// The text padded with blanks to |length|: on the left for a positive length, on the right
// for a negative one. Never cut.
std::string PadToLength(std::string text, int length);
