#pragma once
#include "records/protocolentry.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class t_protocolfileobject;
class t_reginifile;

// The wildcards a record template may use, in registration order, each kept under its key (the
// name without the enclosing "@"). Entries are numbered from 1; at most kMaxEntries.
class t_protocolentrylist : public t_stringlist {
public:
    static constexpr int kMaxEntries = 255;
    // The owner's say on a value: called with the entry's own value (nothing when it has none)
    // and may replace or remove it.
    using t_valueevent =
        std::function<void(const t_protocolentry& entry, std::optional<std::string>& value)>;

    explicit t_protocolentrylist(int maxTableLines = 0);
    ~t_protocolentrylist() override;

    // Takes the entry; nullptr (and the entry destroyed) when its key is empty or the list is
    // full.
    t_protocolentry* AddEntry(std::unique_ptr<t_protocolentry> entry);
    // An entry of natural width and automatic decimals bound to `data`.
    t_protocolentry* AddTextEntry(std::string_view name, std::string_view typeText,
                                  int descriptionItem, int descriptionText,
                                  t_protocolentry::Data data);
    t_protocolentry* EntryAt(int number) const;
    virtual std::string Description(int number) const;
    // The entry's value, as the owner has it; inside a formula a "-" counts as no value.
    std::optional<std::string> EntryValue(const t_protocolentry& entry, bool inFormula) const;
    // A copy of the entry at the 0-based index, or a new anonymous text entry.
    std::unique_ptr<t_protocolentry> CopyEntryAt(int index) const;

    // Type letters of every recognised wildcard of `text`, and the first table entry (E or M)
    // among them that has data.
    struct Found {
        std::set<char> types;
        t_protocolentry* table = nullptr;
    };
    Found FindWildcards(std::string_view text) const;
    // Replaces every recognised wildcard with its value for `row`. In formula mode values are
    // trimmed, negative ones put in parentheses and a missing number becomes "~~~~~".
    void ReplaceWildcards(std::string& text, int row, char separator, bool formulaMode) const;
    // Replaces the formulas "@(expression[,length[,decimals]])" from left to right until one
    // fails. Returns how many were replaced; `error` receives 0 or the code of the failure:
    // -1 empty, -2 not enclosed, -3 a wildcard that is not a number, -4 syntax.
    int ReplaceFormulas(std::string& text, char separator, int& error) const;

    int maxTableLines = 0; // 0: unlimited
    t_valueevent OnValue;

protected:
    // The measured-value file of the record being produced, or nullptr outside a run.
    const t_protocolfileobject* BoundFile() const { return boundFile_; }
    const t_protocolfileobject* boundFile_ = nullptr;

private:
    // The entry whose wildcard starts at text[at] ("@"); on a match the entry's transient
    // fields describe the occurrence and `end` is the index of its closing "@".
    t_protocolentry* match(std::string_view text, size_t at, size_t& end) const;
    bool matches(t_protocolentry& entry, std::string_view text, size_t at, size_t& end) const;
};

// A failing formula line of a produced record: its 1-based line number in the template and
// the message texts that tell what failed.
struct FormulaError {
    // "Invalid formula at row %d."; the text of error code c follows at kText + |c|.
    static constexpr int kText = 8601;

    int line = 0;
    int code = 0; // -1 … -4
    std::string Message() const;
};

// The list that produces records from templates.
class t_protocoleditorentrylist : public t_protocolentrylist {
public:
    using t_protocolentrylist::t_protocolentrylist;

    enum Option : unsigned { ShowFormulaErrors = 1u };

    // Turns template lines into record lines in place. Comment lines ("@@") and directive lines
    // ("@\") stay as they are; "@\MAXTABLELINES=n" (1 … 100) limits table lines for this run.
    // With ShowFormulaErrors an error box is shown per failing line; the failures are returned
    // either way.
    std::vector<FormulaError> repl_template(std::vector<std::string>& lines,
                                            const t_protocolfileobject* file, unsigned options,
                                            char separator);
};

// Entries that all share one type letter and field length, at most `maxCount` of them, whose
// names are kept as one comma-separated setting.
class t_protocoltypentrylist : public t_protocoleditorentrylist {
public:
    t_protocoltypentrylist(char type, int length, int maxCount);

    // Replaces the entries by one per stored name (up to the maximum count); a stored name that
    // is not a valid entry name gives an anonymous entry. Returns the number of entries.
    int read_paramstring(const t_reginifile& store, std::string_view key);
    // Stores the key of every entry; returns how many were written.
    int write_paramstring(t_reginifile& store, std::string_view key) const;

private:
    char type_;
    int length_;
    int maxCount_;
};
