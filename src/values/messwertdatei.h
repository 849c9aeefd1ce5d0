#pragma once
#include "values/messwertreihe.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The measured-value file (*.ASC): a file header, free header lines and one or more series.
// Written always as version 3:
//
//   NUVM 3.0 <series> <date> <time> <header lines + 1>
//   <header lines>
//   per series: NUVB <name> / V L number flags date time / T X / integer parameters /
//               real parameters / comment lines / L data lines of V values
class t_messwertdatei {
public:
    static constexpr std::string_view kMagic = "NUVM";

    // Reset(stamp).
    explicit t_messwertdatei(bool stamp = false);
    virtual ~t_messwertdatei() = default;
    t_messwertdatei(const t_messwertdatei&) = delete;
    t_messwertdatei& operator=(const t_messwertdatei&) = delete;

    // Version 3 ("3.0"), no header lines, no series; date and time today and now with
    // `stamp`, else empty.
    void Reset(bool stamp);

    int SeriesCount() const { return static_cast<int>(series_.size()); }
    // The series by number (1-based), or none.
    t_messwertreihe* Series(int number);
    const t_messwertreihe* Series(int number) const;
    // Appends a series and returns it (none when none is given).
    t_messwertreihe* AddSeries(std::unique_ptr<t_messwertreihe> series);
    // Appends a new, empty series with that series number.
    t_messwertreihe& NewSeries(int seriesNumber);

    // Reads a whole file from `in`. On failure the object is reset (no series) and the
    // result is false.
    bool Read(t_textlinereader& in);
    // Appends the whole file, version 3, to `out`. Refused (false, `out` unchanged) for a
    // file that would not read back as it is: no series, a date or time that is empty, holds
    // blanks, tabs or line breaks or fails the check while it is switched on, a header line
    // with a line break, or a series that WriteSeries refuses. The version text written is
    // always "3.0", also for a file read as version 1.
    bool Write(std::string& out) const;

    std::string versionText = "3.0"; // as read
    int version = kFileVersion3;     // 1 or 3, as read
    std::string date;                // "dd.mm.yyyy"
    std::string time;                // "hh:mm:ss"
    std::vector<std::string> headerLines;

private:
    bool ReadAll(t_textlinereader& in);

    std::vector<std::unique_ptr<t_messwertreihe>> series_;
};

// Largest file ReadMeasuredValueFile takes (256 MiB, some 30 times a record of the largest
// matrices); a larger one gives EFBIG.
constexpr long long kMaxMeasuredValueFileBytes = 256LL * 1024 * 1024;

// Reads the file at `path`. 0: `file` holds the new object, which the caller owns. Otherwise
// `file` is empty and the result is the system's error code (errno) when the file cannot be
// opened or read (EISDIR for a folder, EINVAL for anything that is not a plain file, EFBIG
// above kMaxMeasuredValueFileBytes), or -1 when its content does not follow the layout (then
// `problem`, when given, says where).
// Where a file that does not follow the layout went wrong.
struct MeasuredValueFileProblem {
    std::size_t line = 0;      // 1-based; lineCount + 1 when the file ends too early
    std::size_t lineCount = 0; // lines of the file
    int expected = 0;          // a FileExpectation; 0 when nothing was read
};
int ReadMeasuredValueFile(const std::string& path, std::unique_ptr<t_messwertdatei>& file,
                          MeasuredValueFileProblem* problem = nullptr);
// "Line 7: the series head ... expected." for the operator; empty without a problem.
std::string DescribeFileProblem(const MeasuredValueFileProblem& problem);
// The message texts of DescribeFileProblem: where (two forms), and what was expected.
constexpr int kFileProblemText = 8271, kFileExpectationText = 8272;

// Writes `file` to `path` through WriteFileReplacing: the whole text is built first and
// replaces the previous file only when it was written completely, so a failed save leaves the
// previous file as it was. 0 on success; -1 when the object is refused (t_messwertdatei::Write);
// otherwise the system's error code of the step that failed (creating, writing, syncing or
// renaming the file), -1 when there is none.
int WriteMeasuredValueFile(const std::string& path, const t_messwertdatei& file);
