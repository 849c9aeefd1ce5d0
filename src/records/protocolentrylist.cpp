/*
 * Turns record template lines into record lines. repl_template walks the lines, keeps comment and
 * directive lines, and replaces "@(...)" formulas and wildcards in the rest; table lines are
 * copied once per row. Wildcards are found by match, which tries each enabled entry in
 * registration order. matches parses one occurrence and stores its index, field length, decimals
 * and start row on the entry, and ReplaceWildcards then reads the entry's value through
 * EntryValue. The transient fields are overwritten by every match, so they only hold for the
 * occurrence just matched.
 */
#include "records/protocolentrylist.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/numbertext.h"
#include "base/textutil.h"
#include "records/formula.h"
#include "settings/reginifile.h"
#include "settings/valuetext.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Put into a formula in place of a missing number; ReplaceFormulas turns any formula holding it
// into blanks instead of evaluating it.
constexpr std::string_view kMissingNumber = "~~~~~";
// A formula whose expression holds this text yields it back, padded to the field width.
constexpr std::string_view kOverflow = "*****";
// The largest value the "@\MAXTABLELINES=n" directive accepts.
constexpr int kMaxTableLinesDirective = 100;
// Bounds that accept every int; used for indexes and the start row's upper end.
constexpr std::pair<int, int> kAnyInteger{std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max()};
// Field lengths and decimals of wildcards and formulas. A larger value is a typing error, and
// obeying it would blow a single field up to gigabytes.
constexpr std::pair<int, int> kFieldRange{-32768, 32767};

// The field width |length|: both -5 and 5 give 5.
size_t Width(int length) {
    return static_cast<size_t>(std::abs(static_cast<long>(length)));
}

// A formula that cannot give a number still holds its place in the line, so that the columns
// after it stay where the template put them.
std::string Blanks(int length) {
    // At least one blank, so even a formula of natural width (0) leaves a gap that keeps the
    // following columns apart.
    return std::string(std::max<size_t>(1, Width(length)), ' ');
}

// Trims blanks before parsing; on a parse failure or a value outside [minimum, maximum] the output
// stays as it was.
bool ReadInteger(std::string_view text, int& value, int minimum, int maximum) {
    bool valid = false;
    const int v = ParseInteger(TrimBlanks(text), 0, 0, 0, &valid);
    if (!valid || v < minimum || v > maximum) return false;
    value = v;
    return true;
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    return line;
}

// Restores what a run of repl_template changes on the list, however the run ends.
class RunScope {
public:
    // Binds the file for the run and saves maxTableLines, which a directive may change during the
    // run. The destructor restores it and unbinds the file, even when the run leaves early.
    RunScope(int& maxTableLines, const t_protocolfileobject*& bound,
             const t_protocolfileobject* file)
        : maxTableLines_(maxTableLines), saved_(maxTableLines), bound_(bound) {
        bound_ = file;
    }
    ~RunScope() {
        maxTableLines_ = saved_;
        bound_ = nullptr;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    int& maxTableLines_;
    int saved_;
    const t_protocolfileobject*& bound_;
};

} // namespace

t_protocolentrylist::t_protocolentrylist(int maxTableLines_) : maxTableLines(maxTableLines_) {}

t_protocolentrylist::~t_protocolentrylist() = default;

// The key is the inner name, so "@P[0]@" is stored as "P[0]". An empty key is refused, as is an
// entry added once kMaxEntries are stored or when AddObject reports failure.
t_protocolentry* t_protocolentrylist::AddEntry(std::unique_ptr<t_protocolentry> entry) {
    if (!entry) return nullptr;
    const std::string key = entry->InnerName();
    if (key.empty() || Count() >= kMaxEntries) return nullptr;
    t_protocolentry* added = entry.get();
    if (AddObject(key, std::move(entry)) < 0) return nullptr;
    return added;
}

t_protocolentry* t_protocolentrylist::AddTextEntry(std::string_view name, std::string_view typeText,
                                                   int descriptionItem, int descriptionText,
                                                   t_protocolentry::Data data) {
    auto entry = std::make_unique<t_protocolentry>(name, 0, std::move(data), kAutomaticDecimals, 0,
                                                   typeText);
    entry->descriptionText = descriptionText;
    entry->descriptionItem = descriptionItem;
    return AddEntry(std::move(entry));
}

// Numbers are 1-based and Object is 0-based. The dynamic_cast yields nullptr for an index outside
// the list or an object that is not an entry.
t_protocolentry* t_protocolentrylist::EntryAt(int number) const {
    return dynamic_cast<t_protocolentry*>(Object(number - 1));
}

std::string t_protocolentrylist::Description(int number) const {
    const t_protocolentry* entry = EntryAt(number);
    if (!entry || entry->descriptionText == 0) return {};
    return LoadText(entry->descriptionText, entry->descriptionItem);
}

// OnValue sees the value before the formula rule, so an owner can supply a value for an entry that
// has none. A "-" surrounded by blanks also counts as no value inside a formula.
std::optional<std::string> t_protocolentrylist::EntryValue(const t_protocolentry& entry,
                                                           bool inFormula) const {
    std::optional<std::string> value = entry.ValueText();
    if (OnValue) OnValue(entry, value);
    if (inFormula && value && TrimBlanks(*value) == "-") value.reset();
    return value;
}

// Unlike EntryAt, the index here is 0-based.
std::unique_ptr<t_protocolentry> t_protocolentrylist::CopyEntryAt(int index) const {
    if (const auto* entry = dynamic_cast<const t_protocolentry*>(Object(index))) {
        auto copy = entry->Clone();
        return std::unique_ptr<t_protocolentry>(static_cast<t_protocolentry*>(copy.release()));
    }
    return std::make_unique<t_protocolentry>("S");
}

// A, C and Y are written as NAME, optionally with "(i)" of 1–8 characters. Other types match their
// full name, or "NAME[i]" / "NAME[i,j]" when their own name is indexed. Then comes an optional
// ",length[,decimals]", and for M a "|startRow". Example: "@P[2,3],8,1@" for a numeric entry
// "@P[0]@" gives i=2, j=3, length 8, decimals 1.
bool t_protocolentrylist::matches(t_protocolentry& entry, std::string_view text, size_t at,
                                  size_t& end) const {
    const std::string bare = entry.BareName();
    // The anonymous entry stands for a name that did not read; it never matches text.
    if (bare.empty()) return false;
    const char type = entry.Type();
    int i = entry.indexI, j = entry.indexJ;
    size_t pos = 0, close = 0;

    if (type == 'A' || type == 'C' || type == 'Y') {
        if (text.compare(at + 1, bare.size(), bare) != 0) return false;
        pos = at + 1 + bare.size();
        if (pos < text.size() && text[pos] == '(') {
            close = text.find(')', pos + 1);
            // close - pos - 1 is the count of characters between the parentheses; it must be 1 to
            // 8.
            if (close == std::string_view::npos || close - pos - 1 < 1 || close - pos - 1 > 8)
                return false;
            if (!ReadInteger(text.substr(pos + 1, close - pos - 1), i, kAnyInteger.first,
                             kAnyInteger.second))
                return false;
            pos = close + 1;
        }
        if (pos < text.size() && text[pos] != ',' && text[pos] != '@') return false;
    }
    // Searching from past the index means the closing "@" is the first one after the name and its
    // "(i)".
    const size_t closing = text.find('@', std::max(at + 1, pos));
    if (closing == std::string_view::npos) return false;

    if (type != 'A' && type != 'C' && type != 'Y') {
        const std::string_view candidate = text.substr(at, closing - at + 1);
        // Brackets anywhere up to the closing "@", or both parentheses, select the indexed form,
        // so such text never matches an unindexed entry.
        const bool bracketed = candidate.find('[') != std::string_view::npos ||
                               (candidate.find('(') != std::string_view::npos &&
                                candidate.find(')') != std::string_view::npos);
        if (bracketed) {
            // Only an entry whose own name carries an index takes one.
            if (entry.indexMode == 0) return false;
            if (text.compare(at + 1, bare.size(), bare) != 0) return false;
            const size_t open = at + 1 + bare.size();
            if (open >= closing || text[open] != '[') return false;
            close = text.find(']', open + 1);
            if (close == std::string_view::npos || close >= closing || close == open + 1)
                return false;
            const std::string_view inside = text.substr(open + 1, close - open - 1);
            const size_t comma = inside.find(',');
            if (!ReadInteger(inside.substr(0, comma), i, kAnyInteger.first, kAnyInteger.second))
                return false;
            j = 0;
            if (comma != std::string_view::npos &&
                !ReadInteger(inside.substr(comma + 1), j, kAnyInteger.first, kAnyInteger.second))
                return false;
            pos = close + 1;
        } else {
            // The name without its closing "@": for "@P@" it compares "@P". The check on the next
            // character then rejects "@PX@".
            const std::string_view name =
                std::string_view(entry.Name()).substr(0, entry.Name().size() - 1);
            if (text.compare(at, name.size(), name) != 0) return false;
            pos = at + name.size();
        }
    }

    if (pos > closing) return false;
    const char next = text[pos];
    // Only an M wildcard may continue with "|" and a start row.
    if (next != ',' && next != '@' && !(next == '|' && type == 'M')) return false;
    size_t formatEnd = closing;
    if (type == 'M') {
        const size_t bar = text.find('|', pos);
        if (bar != std::string_view::npos && bar < closing) formatEnd = bar;
    }
    int length = 0, decimals = kAutomaticDecimals;
    const std::string_view format = text.substr(pos, formatEnd - pos);
    if (!format.empty()) {
        if (format.front() != ',') return false;
        const std::vector<std::string> numbers = SplitText(format.substr(1), ',');
        const size_t allowed = entry.IsNumeric() ? 2 : 1;
        // Refuses "@X,5,@" (trailing comma) and more numbers than the type allows: decimals are
        // only for numeric types.
        if (numbers.empty() || numbers.size() > allowed || format.back() == ',') return false;
        if (!ReadInteger(numbers[0], length, kFieldRange.first, kFieldRange.second)) return false;
        if (numbers.size() == 2 &&
            !ReadInteger(numbers[1], decimals, kFieldRange.first, kFieldRange.second))
            return false;
    }
    int startRow = 0;
    // The start row, if given, must be at least 1.
    if (formatEnd < closing && !ReadInteger(text.substr(formatEnd + 1, closing - formatEnd - 1),
                                            startRow, 1, kAnyInteger.second))
        return false;

    // The entry's fields are written only after the whole occurrence has parsed, so a failed
    // attempt leaves them unchanged.
    entry.length = length;
    entry.decimals = decimals;
    entry.indexI = i;
    entry.indexJ = j;
    entry.startRow = startRow;
    end = closing;
    return true;
}

// The first enabled entry that matches wins; later entries are not tried.
t_protocolentry* t_protocolentrylist::match(std::string_view text, size_t at, size_t& end) const {
    for (int n = 1; n <= Count(); ++n) {
        t_protocolentry* entry = EntryAt(n);
        if (entry && entry->enabled && matches(*entry, text, at, end)) return entry;
    }
    return nullptr;
}

// After a match the search resumes past its closing "@", so that "@" is not read as the start of
// another wildcard. An unmatched "@" advances by one character.
t_protocolentrylist::Found t_protocolentrylist::FindWildcards(std::string_view text) const {
    Found found;
    size_t k = text.find('@');
    while (k != std::string_view::npos) {
        size_t end = 0;
        if (t_protocolentry* entry = match(text, k, end)) {
            found.types.insert(entry->Type());
            // Only the first table entry with data is kept; its row count later sets how many
            // lines a table line gives.
            if (!found.table && entry->IsTable() && entry->HasData()) found.table = entry;
            k = text.find('@', end + 1);
        } else {
            k = text.find('@', k + 1);
        }
    }
    return found;
}

// "@(" starts a formula and the next ")" ends it. Nesting is not tracked here, so a wildcard after
// an inner ")" is treated as outside the formula.
void t_protocolentrylist::ReplaceWildcards(std::string& text, int row, char separator,
                                           bool formulaMode) const {
    bool inFormula = false;
    size_t k = 0;
    while (k < text.size()) {
        const char c = text[k];
        if (c == ')' && inFormula) inFormula = false;
        if (c != '@') {
            ++k;
            continue;
        }
        if (k + 1 < text.size() && text[k + 1] == '(') {
            inFormula = true;
            k += 2;
            continue;
        }
        size_t end = 0;
        t_protocolentry* entry = match(text, k, end);
        if (!entry) {
            ++k;
            continue;
        }
        // The wildcard is cut out and its value inserted at the same place. Scanning resumes after
        // the value, so text inside a value is never read as a wildcard.
        text.erase(k, end - k + 1);
        if (entry->IsTable())
            entry->row = entry->startRow > 0 ? entry->startRow + row - 1 : row;
        else
            entry->row = entry->indexI;
        const bool formula = inFormula || formulaMode;
        const std::optional<std::string> value = EntryValue(*entry, formula);
        std::string inserted;
        if (!value) {
            const char type = entry->Type();
            // A missing number becomes "~~~~~" in a formula, else blanks of the field width so the
            // columns stay put. A missing text inserts nothing.
            if (type == 'D' || type == 'd' || type == 'M')
                inserted =
                    formula ? std::string(kMissingNumber) : std::string(Width(entry->length), ' ');
        } else {
            inserted = *value;
            // Outside formulas the decimal point becomes the caller's separator; formulas keep "."
            // because they are evaluated with it.
            if (entry->IsNumeric() && !formula && separator != '.') {
                if (const size_t point = inserted.find('.'); point != std::string::npos)
                    inserted[point] = separator;
            }
            if (formulaMode) {
                inserted = std::string(TrimBlanks(inserted));
                // Parentheses keep a negative value a single operand: "5-@X@" with -3 becomes
                // "5-(-3)".
                if (!inserted.empty() && inserted.front() == '-') inserted = "(" + inserted + ")";
            }
        }
        text.insert(k, inserted);
        k += inserted.size();
    }
}

int t_protocolentrylist::ReplaceFormulas(std::string& text, char separator, int& error) const {
    error = 0;
    int replaced = 0;
    size_t k = text.find("@(");
    while (k != std::string::npos) {
        size_t close = std::string::npos;
        int depth = 0;
        // Counts parentheses from the "(" of "@(", so "@((1+2)*3,6,1)" ends at its last ")".
        for (size_t m = k + 1; m < text.size(); ++m) {
            if (text[m] == '(') {
                ++depth;
            } else if (text[m] == ')' && --depth == 0) {
                close = m;
                break;
            }
        }
        if (close == std::string::npos) {
            error = -2;
            break;
        }
        // The text between "@(" and the matching ")"; the first comma splits the expression from
        // the format.
        const std::string content = text.substr(k + 2, close - k - 2);
        if (TrimBlanks(content).empty()) {
            error = -1;
            break;
        }
        const size_t comma = content.find(',');
        std::string expression = content.substr(0, comma);
        int length = 0, decimals = kAutomaticDecimals;
        if (comma != std::string::npos) {
            const std::string_view format = std::string_view(content).substr(comma + 1);
            const size_t second = format.find(',');
            if (!ReadInteger(format.substr(0, second), length, kFieldRange.first,
                             kFieldRange.second) ||
                (second != std::string_view::npos &&
                 !ReadInteger(format.substr(second + 1), decimals, kFieldRange.first,
                              kFieldRange.second))) {
                error = -4;
                break;
            }
        }

        std::string replacement;
        bool failed = false;
        if (expression.find(kMissingNumber) != std::string::npos) {
            replacement = Blanks(length);
        } else if (expression.find(kOverflow) != std::string::npos) {
            replacement = PadToLength(std::string(kOverflow), static_cast<int>(Width(length)));
        } else {
            // Every wildcard in the expression must be of a numeric type. Otherwise the run stops
            // with -3 and this formula stays as written.
            for (char type : FindWildcards(expression).types) {
                if (!t_protocolentry::IsNumericType(type)) error = -3;
            }
            if (error) break;
            // Wildcards inside are replaced in formula mode with row 0 and ".", so the evaluator
            // sees plain numbers.
            ReplaceWildcards(expression, 0, '.', true);
            double value = 0;
            int position = 0;
            // A missing number gives blanks without an error.
            if (expression.find(kMissingNumber) != std::string::npos) {
                replacement = Blanks(length);
            } else if (EvaluateFormula(expression, value, position) != kFormulaOk) {
                replacement = Blanks(length);
                failed = true;
            } else {
                // A negative length left-aligns the result in its field, as it does for a
                // number wildcard; the blanks of a failing formula take the same width.
                replacement = length < 0 ? PadToLength(FormatNumber(decimals, value), length)
                                         : FormatNumberWidth(length, decimals, value);
                if (const size_t point = replacement.find('.'); point != std::string::npos)
                    replacement[point] = separator;
            }
        }
        // The failing formula is replaced by blanks before the run stops, so the columns after it
        // keep their place.
        text.replace(k, close - k + 1, replacement);
        if (failed) {
            error = -4;
            break;
        }
        ++replaced;
        // Searching past the replacement keeps the result from being read as another formula.
        k = text.find("@(", k + replacement.size());
    }
    return replaced;
}

std::string FormulaError::Message() const {
    // Code -3, for example, appends the text at kText + 3.
    return FormatText(kText, line) + LoadText(kText + std::abs(code));
}

// Builds the new lines in a separate vector and moves them into `lines` at the end. A table line
// may give several record lines or none. At most one error is reported per template line.
std::vector<FormulaError> t_protocoleditorentrylist::repl_template(std::vector<std::string>& lines,
                                                                   const t_protocolfileobject* file,
                                                                   unsigned options,
                                                                   char separator) {
    std::vector<FormulaError> errors;
    if (Count() == 0 || lines.empty()) return errors;
    RunScope scope(maxTableLines, boundFile_, file);

    auto report = [&](size_t index, int code) {
        // Template lines are reported 1-based.
        errors.push_back({static_cast<int>(index) + 1, code});
        if (options & ShowFormulaErrors)
            ShowNumberedError(FormulaError::kText, errors.back().Message());
    };

    std::vector<std::string> record;
    record.reserve(lines.size());
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        const std::string_view lead = WithoutLeadingBlanks(line);
        // Leading blanks are skipped when recognising comment and directive lines.
        if (lead.starts_with("@@")) {
            record.push_back(line);
            continue;
        }
        if (lead.starts_with("@\\")) {
            const std::string_view directive = lead.substr(2);
            const size_t equals = directive.find('=');
            int value = 0;
            // The directive name is compared in upper case with blanks trimmed. An unknown name or
            // a value outside 1…100 is ignored, and the line is still kept.
            if (equals != std::string_view::npos &&
                UpperCase1252(TrimBlanks(directive.substr(0, equals))) == "MAXTABLELINES" &&
                ReadInteger(directive.substr(equals + 1), value, 1, kMaxTableLinesDirective)) {
                maxTableLines = value;
            }
            record.push_back(line);
            continue;
        }

        std::string written = line;
        std::string text = line;
        bool reported = false;
        // An M line's formulas are left for the per-row pass, because M is numeric and its value
        // changes per row. Other lines have their formulas replaced once, here.
        if (!FindWildcards(text).types.contains('M')) {
            int error = 0;
            ReplaceFormulas(text, separator, error);
            // After a failed first pass, a line with no remaining wildcards is written as it stood
            // in the template.
            if (error) {
                report(index, error);
                reported = true;
            } else {
                written = text;
            }
        }
        const Found found = FindWildcards(text);
        if (found.types.empty()) {
            record.push_back(written);
            continue;
        }
        if (found.types.contains('E') || found.types.contains('M')) {
            // Without a table entry that has data, the line gives no record lines. RowCount 25
            // with maxTableLines 10 gives 10 copies.
            int rows = found.table ? found.table->RowCount() : 0;
            if (maxTableLines > 0) rows = std::min(rows, maxTableLines);
            for (int r = 1; r <= rows; ++r) {
                std::string copy = text;
                ReplaceWildcards(copy, r, separator, false);
                int error = 0;
                ReplaceFormulas(copy, separator, error);
                // Only the first failing row of a template line is reported.
                if (error && !reported) {
                    report(index, error);
                    reported = true;
                }
                record.push_back(std::move(copy));
            }
            continue;
        }
        // A line without table wildcards is replaced once, with row 0.
        ReplaceWildcards(text, 0, separator, false);
        record.push_back(std::move(text));
    }
    lines = std::move(record);
    return errors;
}

t_protocoltypentrylist::t_protocoltypentrylist(char type, int length, int maxCount)
    : type_(type), length_(length), maxCount_(std::clamp(maxCount, 0, kMaxEntries)) {}

// Clears the list before loading, so it holds only stored names. The count is checked on each
// pass, so names beyond maxCount are not read.
int t_protocoltypentrylist::read_paramstring(const t_reginifile& store, std::string_view key) {
    t_stringlist names;
    names.LoadCommaList(store, key);
    Clear();
    // A one-letter type text for every entry of this list.
    const char typeText[] = {type_, '\0'};
    for (int n = 0; n < names.Count() && Count() < maxCount_; ++n) {
        auto entry = std::make_unique<t_protocolentry>(names.Get(n), 0, t_protocolentry::Data{},
                                                       kAutomaticDecimals, length_, typeText);
        if (entry->Name().empty())
            entry = std::make_unique<t_protocolentry>(typeText, 0, t_protocolentry::Data{},
                                                      kAutomaticDecimals, length_);
        AddEntry(std::move(entry));
    }
    return Count();
}

// Stores the keys through the list's comma-list saving.
int t_protocoltypentrylist::write_paramstring(t_reginifile& store, std::string_view key) const {
    return SaveCommaList(store, key);
}
