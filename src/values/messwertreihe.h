#pragma once
#include "values/messwertarrayliste.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The measured-value series (t_messwertreihe), one block of a measured-value file, and the
// reading and writing rules it shares with the file (t_messwertdatei). Text is single-byte
// (Windows-1252) and passed through untouched; lines are written with "\r\n", and "\n" alone
// is accepted when read. Numbers always use "." whatever the locale.

constexpr int kFileVersion1 = 1; // read only: no "NUVB" line, optional row labels
constexpr int kFileVersion3 = 3; // every file the program writes

// The lines of a whole file text in memory, read one after the other. The number of lines
// left is known before any of them is read, so that counts taken from the file can be checked
// against it before anything is allocated for them.
class t_textlinereader {
public:
    explicit t_textlinereader(std::string_view text);

    // The next line without its "\n" and one "\r" before it; false (line empty) at the end.
    bool Next(std::string_view& line);
    // Lines not yet read (a last line without "\n" counts; nothing after a final "\n" does).
    std::size_t Remaining() const { return remaining_; }
    std::size_t LineCount() const { return total_; }

    // Where a reading fails, for the operator: what the reader expects from the next line on
    // (a FileExpectation), and that a count promises more lines than the file has.
    void Expect(int what) {
        expected_ = what;
        from_ = taken() + 1;
    }
    void EndsEarly() { from_ = total_ + 1; }
    int Expected() const { return expected_; }
    // The line (1-based) the last expectation failed at: the last line taken since it was
    // set, or the next one; one past the last line when the file ends too early.
    std::size_t FailedLine() const { return from_ > taken() ? from_ : taken(); }

private:
    std::size_t taken() const { return total_ - remaining_; }

    std::string_view rest_;
    std::size_t remaining_ = 0;
    std::size_t total_ = 0;
    int expected_ = 0;
    std::size_t from_ = 1;
};

// What the reader of a measured-value file expects where it fails: the items of the message
// text that names them.
enum FileExpectation : int {
    ExpectFileHead = 1,
    ExpectHeaderLine,
    ExpectSeriesHead,
    ExpectSeriesLine,
    ExpectLineCounts,
    ExpectCommentLine,
    ExpectDataLine,
    ExpectIntegerParameters,
    ExpectRealParameters,
    ExpectRowLabel,
    ExpectSeriesLineVersion1,
};

// Tokens of every line except the data lines: each token is preceded by any run of blanks and
// tabs and ends at the next blank (a tab inside a token stays part of it).
class t_linetokens {
public:
    explicit t_linetokens(std::string_view line) : rest_(line) {}
    // The next token; false when only blanks and tabs are left.
    bool Next(std::string_view& token);
    // Nothing but blanks and tabs left.
    bool AtEnd() const;
    // What follows the last token taken.
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// A 32-bit integer as the file holds it: ParseInteger's decimal form, or, when `hexAllowed`,
// "$" and 1 to 8 hexadecimal digits of either case. A hexadecimal text is the bit pattern of
// the 32-bit number, so "$FFFFFFFF" is -1 (the flags, which must be >= 0, therefore take
// "$0" to "$7FFFFFFF").
bool ReadFileInteger(std::string_view token, bool hexAllowed, int& value);

// The date of a file or series header. While Runtime().dateCheck is on: "dd.mm.yy" or
// "dd.mm.yyyy" with a real calendar day (29 February only in leap years; a two-digit year is
// judged as it stands), an 8-character date stored widened to 10 (80 and above 19yy, else
// 20yy). While it is off any token is stored unchanged. False: `date` untouched.
bool TakeFileDate(std::string_view token, std::string& date);
// The time, stored as read. While Runtime().timeCheck is on: "hh:mm:ss" (hours to 23,
// minutes and seconds to 59; 7 characters are judged with a leading "0"), or the 12-hour form
// "hh:mm:ss AM" / "hh:mm:ss PM" (10 characters with a leading "0") whose hours − 1, plus 12
// for PM, lie within 0 to 23. While it is off any token is taken.
bool TakeFileTime(std::string_view token, std::string& time);

// The text form of a measured value in a data line: exactly MeasuredValue::ValueToText() with
// automatic decimals, appended to `out`. False (out unchanged) when that text would not be
// read back (not a finite number).
bool AppendFileValue(std::string& out, const MeasuredValue& cell);
// Reads a value token of a data line: MeasuredValue::ValueFromText(), and when that fails on a
// text with "," and no ".", once more with "," as the decimal separator. Only a successful
// reading changes the cell.
bool ReadFileValue(std::string_view token, MeasuredValue& cell);

// Version-1 row label: one per value position.
struct t_rowlabel {
    std::string label; // 1 to 8 characters
    std::string unit;  // 1 to 6 characters
    int number = 0;
};

// The measured-value series: its arrays (t_messwertarrayliste) are the data lines, every one
// ValuesPerArray() values long. An empty (freed) array entry counts as a line of empty values.
class t_messwertreihe : public t_messwertarrayliste {
public:
    static constexpr int kParameterCount = 20;
    // Series number of the header series of a rotary-table record; channels use 0.
    static constexpr int kRecordHeaderSeries = 3740;

    // No arrays, no date or time yet.
    explicit t_messwertreihe(int seriesNumber = 0);
    ~t_messwertreihe() override = default;

    // Deletes all arrays, comment lines and row labels, clears name, flags and both parameter
    // sets and takes the series number; with `stamp`, date and time become today and now
    // ("dd.mm.yyyy", "hh:mm:ss"), otherwise they stay. Values per array stay.
    void Reset(int seriesNumber, bool stamp);

    // Parameters numbered 1 to 20; other numbers read 0 and are ignored when set.
    int IntegerParameter(int number) const;
    void SetIntegerParameter(int number, int value);
    double RealParameter(int number) const;
    void SetRealParameter(int number, double value);

    // Reads one series block of the given version (1 or 3) from `in`. On any failure the
    // series is reset (no arrays, comments, labels, parameters, name or flags) and the
    // result is false; the reader then stands somewhere inside the block.
    bool ReadSeries(t_textlinereader& in, int version);
    // Appends one version-3 block to `out`. Refused (false, `out` unchanged) for any other
    // version and for a series whose block would not be read back as it is: more than
    // kMaxValuesPerBlock values per array, a negative series number, flags with bit 31, an
    // empty date or time or one with blanks, tabs or line breaks in it, one that fails the
    // date or time check while that is switched on, a line break in the name or in a comment
    // line, or a value or real parameter that has no readable text form (AppendFileValue).
    bool WriteSeries(std::string& out, int version) const;

    std::string name;                  // written trimmed
    int seriesNumber = 0;              // >= 0 in a file
    std::uint32_t flags = 0;           // two 16-bit words, low word in bits 0..15
    std::string date;                  // "dd.mm.yyyy"
    std::string time;                  // "hh:mm:ss"
    std::vector<std::string> comments; // the free comment lines, without line ends
    bool hasRowLabels = false;         // version 1 only
    std::vector<t_rowlabel> rowLabels; // version 1 only; never written

private:
    bool ReadVersion3(t_textlinereader& in);
    bool ReadVersion1(t_textlinereader& in);
    // L data lines of ValuesPerArray() values each; replaces the arrays.
    bool ReadDataLines(t_textlinereader& in, int lines);

    std::array<int, kParameterCount> integerParameters_{};
    std::array<double, kParameterCount> realParameters_{};
};
