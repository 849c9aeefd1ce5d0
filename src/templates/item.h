#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class t_itemlist;

// A named record with a fixed number of numeric values that stores itself as numbered text
// lines of an INI section (polygons and measurement templates are items).
//
// Line 0: "_" + quoted name + ";" + quoted comment + "_" (apostrophe quoting, apostrophes
// inside doubled; the underscores keep the INI reader from taking the apostrophes away).
// Line 1: the id, then ";" and each value with automatic decimals, e.g. "0;6;0.5;0".
class t_item {
public:
    t_item();
    virtual ~t_item();

    // A new default record of the same class: lists make their records this way.
    virtual std::unique_ptr<t_item> NewOfSameClass() const;

    virtual double GetValue(int index) const;
    virtual void SetValue(int index, double value);
    virtual std::string GetLine(int line) const;
    virtual void SetLine(int line, const std::string& text);
    // Asked after a record was read from a file; true keeps it.
    virtual bool AcceptLoaded() { return true; }
    virtual void AfterSave() const {}
    virtual bool IsValid(int mode) const;
    // Every line in order, as a list stores the record.
    std::vector<std::string> Lines() const;
    // The record from lines given by Lines (missing lines stay as they are); AcceptLoaded's
    // verdict.
    bool SetLines(const std::vector<std::string>& lines);
    // Copies name, comment, id, line count and values (derived records copy their own data).
    virtual void Assign(const t_item& other);

    // GetValue rounded to the nearest integer, halves to the even neighbour.
    int GetInt(int index) const;
    void SetInt(int index, int value) { SetValue(index, value); }
    bool IsSet(int index) const { return GetValue(index) != 0.0; }
    void SetValueCount(int count, bool clear);
    // Every value 0, directly, without the checks of SetValue.
    void ClearValues();
    int ValueCount() const { return static_cast<int>(values_.size()); }
    int LineCount() const { return lineCount_; }

    std::string name;
    std::string comment;
    t_itemlist* owner = nullptr; // the list that made the record; not owned
    std::uint16_t id = 0;

protected:
    std::vector<double> values_;
    int lineCount_ = 2;
};

// Rounds to the nearest integer, halves to the even neighbour, within the int range.
int RoundHalfEven(double value);

// 'text' with every apostrophe doubled.
std::string QuoteText(const std::string& text);

// Reads a quoted text from the start of `text` (leading blanks skipped). `rest` receives what
// follows the closing apostrophe; `closed` tells whether one was found.
std::string UnquoteText(const std::string& text, std::string* rest, bool* closed);

// Numbers separated by ";" from `text` into `target` (up to `count`), stopping at the first
// piece that is not a number. Returns how many were read.
int ReadNumberList(const std::string& text, double* target, int count);

// How many of the entries 10 × block … 10 × block + 9 of `count` a block line holds.
int BlockSize(int count, int block);

// Position of the n-th ";" (1-based) in text; npos when there are fewer.
size_t NthSeparator(const std::string& text, int n);

// The numbers with automatic decimals, joined with ";".
std::string JoinNumbers(const double* values, int count);
