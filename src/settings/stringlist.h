#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class t_reginifile;

// The base of objects attached to the texts of a string list. A list that copies itself
// copies owned objects through Clone (nothing here: such an object is then not copied).
class t_listobject {
public:
    virtual ~t_listobject() = default;
    virtual std::unique_ptr<t_listobject> Clone() const { return nullptr; }
};

// Option bits of the string lists.
enum : std::uint32_t {
    kListObjectsNotOwned = 1u << 0, // attached objects are references of the caller
    kListUnique = 1u << 1,          // a text already present is not added again
    kListTrim = 1u << 2,            // texts trimmed before adding or searching; no empty text
    kListStoreCount = 1u << 8,      // numbered keys: the count is stored as well
    kListStoreSelect = 1u << 9,     // numbered keys: the current index is stored as well
    kListStoreNoItems = 1u << 10,   // numbered keys: only count and index are stored
};

// A list of texts, each with an optional attached object, a current index (-1 = none), a
// second index for the owner's use and an option word. Reads and writes by an index outside
// the list are ignored (reads give the empty text or no object).
//
// Attached objects handed over as std::unique_ptr belong to the list and are destroyed with
// their entry; objects given by plain pointer stay the caller's (option bit 0 names such
// lists). Either way ownership is decided when the object is attached, so no object is ever
// freed twice or lost.
class t_basicstringlist {
public:
    explicit t_basicstringlist(std::uint32_t options = 0);
    virtual ~t_basicstringlist();
    t_basicstringlist(const t_basicstringlist&) = delete;
    t_basicstringlist& operator=(const t_basicstringlist&) = delete;

    int Count() const { return static_cast<int>(entries_.size()); }
    bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
    std::string Get(int index) const;
    void Put(int index, std::string_view text);
    t_listobject* Object(int index) const;
    // Replaces the attached object (the old one is destroyed when the list owned it).
    void PutObject(int index, std::unique_ptr<t_listobject> object);
    void PutObject(int index, t_listobject* reference);
    std::vector<std::string> Texts() const;

    int CurrentIndex() const { return current_; }
    // Any index outside the list means none.
    void SetCurrentIndex(int index) { current_ = IsValidIndex(index) ? index : -1; }
    int SecondIndex() const { return second_; }
    void SetSecondIndex(int index) { second_ = IsValidIndex(index) ? index : -1; }
    std::uint32_t Options() const { return options_; }
    bool Option(int bit) const { return bit >= 0 && bit < 32 && (options_ >> bit) & 1u; }
    // One of the option bits above, by its name.
    bool HasOption(std::uint32_t option) const { return (options_ & option) != 0; }
    void SetOptions(std::uint32_t options) { options_ = options; }

    // Removes the entry; the current index stays on its text, or, when that was the one
    // removed, keeps its number as far as the list still reaches.
    virtual void Delete(int index);
    virtual void Clear();
    // Swaps two entries; the indexes stay on their texts.
    void Exchange(int a, int b);

    // Copies texts, objects (owned ones through Clone, references as references), indexes
    // and options of the other list.
    virtual void Assign(const t_basicstringlist& other);

protected:
    struct Entry {
        std::string text;
        t_listobject* object = nullptr;
        std::unique_ptr<t_listobject> owned; // set when the list owns `object`
        std::uint64_t age = 0;               // insertion order: larger is newer
    };

    // Inserts without any rule at 0..Count (other positions append).
    int insertEntry(int position, std::string text, std::unique_ptr<t_listobject> owned,
                    t_listobject* reference);
    std::uint64_t nextAge() { return ++ageCounter_; }
    int clampIndex(int index) const;

    std::vector<Entry> entries_;
    int current_ = -1;
    int second_ = -1;
    std::uint32_t options_ = 0;
    std::uint64_t ageCounter_ = 0;
};

// Sort modes of t_stringlist; an even mode is the descending form of the odd one before it.
enum : int {
    kListUnsorted = 0,
    kListByText = 1, // case-sensitive
    kListByTextDescending = 2,
    kListByNumber = 3, // texts that are not both numbers are equal
    kListByNumberDescending = 4,
    kListByTextIgnoringCase = 5,
    kListByTextIgnoringCaseDescending = 6,
    kListByNumberWithUnit = 7, // the units must be the same, then the numbers decide;
                               // otherwise equal
    kListByNumberWithUnitDescending = 8,
};
// The ascending comparison of the mode (either of a pair): <0, 0 or >0.
int CompareListTexts(int sortMode, std::string_view a, std::string_view b);

// A string list with options and a sort mode: texts are added through the option rules, and
// with a sort mode other than 0 a new text goes before the first text that compares greater
// in the mode's direction (or at the end); the new text becomes current.
class t_stringlist : public t_basicstringlist {
public:
    explicit t_stringlist(std::uint32_t options = 0, int sortMode = kListUnsorted);

    // Copies the sort mode as well when the other list is a t_stringlist.
    void Assign(const t_basicstringlist& other) override;

    int SortMode() const { return sortMode_; }
    // Takes effect for later insertions; call Sort to order what is there.
    void SetSortMode(int sortMode) { sortMode_ = sortMode; }

    // Each returns the index of the text, the index of the text already there (unique
    // lists), or -1 when the text was refused (empty with trimming). A refused owned object
    // is destroyed.
    int Add(std::string_view text);
    int AddObject(std::string_view text, std::unique_ptr<t_listobject> object);
    int AddObject(std::string_view text, t_listobject* reference);
    // With sort mode 0 the text goes to the index (0..Count; any other index appends).
    int Insert(int index, std::string_view text);

    // After trimming when option bit 2 is set; -1 for an empty text. Exact comparison.
    int IndexOf(std::string_view text) const;

    // Quicksort with the comparison of the sort mode; the current index stays on its text.
    void Sort();

    // The text at the index read as a number, else the default.
    int ValueAsInteger(int index, int defaultValue) const;
    double ValueAsReal(int index, double defaultValue) const;
    // Writes FormatNumber(automatic decimals, value) at the index.
    void SetValueAsReal(int index, double value);

    std::string Join(char separator) const;
    // Clears the list and adds every piece through the option and sort rules.
    void Split(std::string_view text, char separator);

    // The whole list as one value joined with "," (at most 1024 characters; only whole texts
    // are written, a text that would not fit is left out with all after it). They return the
    // number of texts loaded or written. The section may carry a subsection after a "\".
    int LoadCommaList(int kind, std::string_view file, std::string_view section,
                      std::string_view key);
    int SaveCommaList(int kind, std::string_view file, std::string_view section,
                      std::string_view key) const;

    // Numbered keys: the template holds exactly one "?" (otherwise nothing happens and the
    // result is 0), which is replaced by the 1-based number of the text. With option bit 8
    // the count is kept under front + "-Count" (+ "-" + back when the back part is not
    // empty), with bit 9 the current index under front + "-Select" (likewise); bit 10 keeps
    // no texts. LoadNumbered clears the list and reads exactly Count keys when the count is
    // stored, else until a key is missing or empty; the stored current index is pulled into
    // the list. The result is the number of texts added (loading) or written (saving).
    int LoadNumbered(int kind, std::string_view file, std::string_view section,
                     std::string_view keyTemplate);
    int SaveNumbered(int kind, std::string_view file, bool eraseFirst, std::string_view section,
                     std::string_view keyTemplate) const;

    // The same through an accessor the caller has open (its section and subsection), so
    // that an owner writes all its keys through one accessor and learns from its Flush
    // whether they reached the disk.
    int LoadCommaList(const t_reginifile& store, std::string_view key);
    int SaveCommaList(t_reginifile& store, std::string_view key) const;
    int LoadNumbered(const t_reginifile& store, std::string_view keyTemplate);
    int SaveNumbered(t_reginifile& store, bool eraseFirst, std::string_view keyTemplate) const;

protected:
    // The one road by which texts enter the list; derived lists add their own rules here.
    virtual int insertWithRules(int index, std::string_view text,
                                std::unique_ptr<t_listobject> owned, t_listobject* reference);
    // The text as the option rules want it (trimmed with option bit 2).
    std::string normalized(std::string_view text) const;
    int compare(std::string_view a, std::string_view b) const;
    int sortedPosition(std::string_view text) const;

private:
    void quickSort(int low, int high);

    int sortMode_ = kListUnsorted;
};
