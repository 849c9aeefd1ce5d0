/*
 * Tests reading and writing the measured-value text file t_messwertdatei. A file opens with a NUVM
 * line of version, series count, date, time and, in version 3, a header count one above the number
 * of header lines; each series follows as a NUVB line with its name, a line of values per array,
 * data line count L, series number, flags, date and time, a line of the counts T and X, integer
 * and real parameter lines, comment lines and L data lines. Most cases edit the text kVersion3 by
 * string replacement and read it in memory, while the file functions are checked on real files in
 * a TestFolder for errno codes, problem lines and failed saves that keep the previous file. Date
 * and time checks are process-wide runtime options switched per case.
 */
#include "support/testfolder.h"
#include "values/messwertdatei.h"

#include "base/numbertext.h"
#include "base/runtimeoptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Switches the date and time checks for one scope.
struct Checks {
    // Runtime() options are shared by the whole process, so the previous switches are saved here
    // and restored by the destructor, keeping later cases and tests on their own settings.
    Checks(bool date, bool time) : savedDate(Runtime().dateCheck), savedTime(Runtime().timeCheck) {
        Runtime().dateCheck = date;
        Runtime().timeCheck = time;
    }
    ~Checks() {
        Runtime().dateCheck = savedDate;
        Runtime().timeCheck = savedTime;
    }
    bool savedDate, savedTime;
};

// Returns null when Read refuses the text, so accepted and refused cases compare by pointer.
std::unique_ptr<t_messwertdatei> parse(const std::string& text) {
    auto file = std::make_unique<t_messwertdatei>();
    t_textlinereader in(text);
    if (!file->Read(in)) return nullptr;
    return file;
}

// A refused Write fails the current test but still returns the string as it stands.
std::string write(const t_messwertdatei& file) {
    std::string out;
    EXPECT_TRUE(file.Write(out));
    return out;
}

// Only the first occurrence is replaced; a missing pattern fails the current test and leaves the
// text unchanged, since the unedited kVersion3 would otherwise read as accepted.
std::string replaced(std::string text, const std::string& find, const std::string& by) {
    const size_t at = text.find(find);
    EXPECT_NE(at, std::string::npos) << find;
    if (at != std::string::npos) text.replace(at, find.size(), by);
    return text;
}

// One file header with a header line, one series of two lines of two values, integer and real
// parameters and one comment line. T = L + c + 5 = 2 + 1 + 5, X = c + 2.
const std::string kVersion3 = "NUVM 3.0 1 24.05.2004 14:03:10 2\n"
                              "Probe 1\n"
                              "NUVB  Kanal X \n"
                              "2 2 0 5 25.05.2004 15:04:11\n"
                              "8 3\n"
                              "1 0 3\n"
                              "0.5 0 2\n"
                              "Bemerkung\n"
                              "0 1.5\n"
                              "#0 01#2.5\n";

std::string v3(const std::string& find, const std::string& by) {
    return replaced(kVersion3, find, by);
}

// Applies the edits in order, each to the text the previous one produced.
std::string v3(std::initializer_list<std::pair<std::string, std::string>> edits) {
    std::string text = kVersion3;
    for (const auto& [find, by] : edits)
        text = replaced(text, find, by);
    return text;
}

// Separates the values by single blanks, the only separator a data line accepts.
std::string valuesLine(int count) {
    std::string line;
    for (int i = 0; i < count; ++i)
        line += i ? " 1" : "1";
    return line + "\n";
}

using Check = std::function<void(const t_messwertdatei&)>;

// A null check means only acceptance is tested; both runtime checks default to on.
struct Case {
    const char* what;
    std::string text;
    bool accepted;
    Check check = nullptr;
    bool dateCheck = true, timeCheck = true;
};

// Each case is the base file with one edit, accepted or refused as a whole. Worked limits: 7281
// nine-byte values make 65529 bytes, more than a block holds, while 7280 make 65520 and read;
// two-digit years are widened, 85 to 1985 and 00 to 2000, a leap year unlike 1900; with the date
// check off the date text is kept exactly as read.
TEST(MeasuredValueFile, ReadsOrRefusesEachLineAfterItsRules) {
    const Case cases[] = {
        {"the base file", kVersion3, true,
         [](const t_messwertdatei& f) {
             EXPECT_EQ(f.version, 3);
             EXPECT_EQ(f.versionText, "3.0");
             EXPECT_EQ(f.date, "24.05.2004");
             EXPECT_EQ(f.time, "14:03:10");
             EXPECT_EQ(f.headerLines, std::vector<std::string>{"Probe 1"});
             ASSERT_EQ(f.SeriesCount(), 1);
             const t_messwertreihe& s = *f.Series(1);
             EXPECT_EQ(s.name, "Kanal X");
             EXPECT_EQ(s.seriesNumber, 0);
             EXPECT_EQ(s.flags, 5u);
             EXPECT_EQ(s.date, "25.05.2004");
             EXPECT_EQ(s.time, "15:04:11");
             EXPECT_EQ(s.IntegerParameter(1), 1);
             EXPECT_EQ(s.IntegerParameter(3), 3);
             EXPECT_EQ(s.RealParameter(1), 0.5);
             EXPECT_EQ(s.RealParameter(3), 2.0);
             EXPECT_EQ(s.comments, std::vector<std::string>{"Bemerkung"});
             ASSERT_EQ(s.ValuesPerArray(), 2);
             ASSERT_EQ(s.Count(), 2);
             EXPECT_EQ(s.ValueAt(0, 1)->Value(), 1.5);
             EXPECT_EQ(s.ValueAt(0, 1)->flags, 3);
             // '#0' reads as value 0 with flags 0, and '01#2.5' keeps bit 0 alone, so the last
             // cell is valid with flags 1.
             EXPECT_EQ(s.ValueAt(1, 0)->flags, 0);
             EXPECT_EQ(s.ValueAt(1, 1)->flags, 1);
             EXPECT_EQ(s.ValueAt(1, 1)->Value(), 2.5);
             EXPECT_EQ(f.Series(2), nullptr);
         }},
        // File header.
        {"header count 1: no header lines", v3(" 2\nProbe 1\n", " 1\n"), true,
         [](const t_messwertdatei& f) { EXPECT_TRUE(f.headerLines.empty()); }},
        {"header count 0", v3(" 2\nProbe 1\n", " 0\n"), false},
        {"header count missing", v3(" 2\nProbe 1\n", "\n"), false},
        {"text after the header count", v3("14:03:10 2", "14:03:10 2 x"), false},
        {"other magic", v3("NUVM", "NUVX"), false},
        {"other version", v3("3.0", "2.0"), false},
        {"version 3 without .0", v3("3.0", "3"), false},
        {"no series", v3("3.0 1", "3.0 0"), false},
        {"more series than the file holds", v3("3.0 1", "3.0 2147483647"), false},
        {"header lines beyond the file", v3("14:03:10 2", "14:03:10 2147483647"), false},
        // Tokenising: data lines take exactly one blank, other lines any run.
        {"two blanks between values", v3("0 1.5", "0  1.5"), false},
        {"blank before the first value", v3("0 1.5", " 0 1.5"), false},
        {"blanks and tabs after the last value", v3("0 1.5\n", "0 1.5 \t \n"), true},
        {"blanks and tabs between other tokens", v3("8 3", " \t8  \t 3 "), true},
        {"one value too many", v3("0 1.5", "0 1.5 2"), false},
        {"one value too few", v3("0 1.5", "0"), false},
        {"unreadable value", v3("0 1.5", "0 x#3"), false},
        {"decimal comma", v3("0 1.5", "0 -1,25"), true,
         [](const t_messwertdatei& f) { EXPECT_EQ(f.Series(1)->ValueAt(0, 1)->Value(), -1.25); }},
        {"comma and point", v3("0 1.5", "0 1.2,5"), false},
        {"bare line feeds and a last line without one", v3("#0 01#2.5\n", "#0 01#2.5"), true},
        {"carriage returns",
         std::string("NUVM 3.0 1 24.05.2004 14:03:10 1\r\nNUVB\r\n0 1 0 0 "
                     "25.05.2004 15:04:11\r\n6 2\r\n\r\n\r\n\r\n"),
         true,
         [](const t_messwertdatei& f) {
             // With 0 values per array the single data line is empty: T 6 = L 1 + X 2 + 3, and the
             // three empty lines are the two parameter lines and that data line.
             EXPECT_EQ(f.Series(1)->name, "");
             EXPECT_EQ(f.Series(1)->Count(), 1);
         }},
        {"a data line missing", v3("#0 01#2.5\n", ""), false},
        // Series header.
        {"no NUVB", v3("NUVB ", "NUVX "), false},
        {"NUVB run into the name", v3("NUVB  Kanal X", "NUVBKanal X"), false},
        {"negative series number", v3("2 2 0 5", "2 2 -1 5"), false},
        {"hexadecimal flags", v3("2 2 0 5", "2 2 0 $1a"), true,
         [](const t_messwertdatei& f) { EXPECT_EQ(f.Series(1)->flags, 26u); }},
        {"hexadecimal flags with the top bit", v3("2 2 0 5", "2 2 0 $80000000"), false},
        {"nine hexadecimal digits", v3("2 2 0 5", "2 2 0 $000000001"), false},
        {"a bare $", v3("2 2 0 5", "2 2 0 $"), false},
        {"hexadecimal value count", v3("2 2 0 5", "$2 2 0 5"), false},
        {"text after the time", v3("15:04:11", "15:04:11 x"), false},
        {"more values per line than a block holds", v3("2 2 0 5", "7281 2 0 5"), false},
        {"a line of 7280 values",
         v3({{"2 2 0 5", "7280 2 0 5"},
             {"0 1.5\n#0 01#2.5\n", valuesLine(7280) + valuesLine(7280)}}),
         true, [](const t_messwertdatei& f) { EXPECT_EQ(f.Series(1)->ValuesPerArray(), 7280); }},
        // Line counts.
        {"T does not match L + X + 3", v3("8 3", "9 3"), false},
        {"negative X", v3("8 3", "4 -1"), false},
        {"L far beyond the file", v3({{"2 2 0 5", "2 2147483600 0 5"}, {"8 3", "2147483606 3"}}),
         false},
        {"X far beyond the file", v3("8 3", "2147483005 2147483000"), false},
        {"no comment lines: no parameters", v3("8 3\n1 0 3\n0.5 0 2\nBemerkung\n", "5 0\n"), true,
         [](const t_messwertdatei& f) {
             // T 5 = L 2 + X 0 + 3: with X 0 no parameter or comment lines follow, and unread
             // parameters are 0.
             EXPECT_EQ(f.Series(1)->IntegerParameter(1), 0);
             EXPECT_TRUE(f.Series(1)->comments.empty());
             EXPECT_EQ(f.Series(1)->Count(), 2);
         }},
        // Parameter lines stop at the first token that is not a number; "$" only for integers.
        {"integer parameters", v3("1 0 3\n", "$ff  -7 x 4\n"), true,
         [](const t_messwertdatei& f) {
             const t_messwertreihe& s = *f.Series(1);
             // '$ff' reads as 255 and '-7' as -7, while the 'x' ends the line's parameters, so the
             // 4 after it is never read.
             EXPECT_EQ(s.IntegerParameter(1), 255);
             EXPECT_EQ(s.IntegerParameter(2), -7);
             EXPECT_EQ(s.IntegerParameter(3), 0);
             EXPECT_EQ(s.IntegerParameter(4), 0);
         }},
        {"integer parameter with all hexadecimal digits", v3("1 0 3\n", "$FFFFFFFF\n"), true,
         [](const t_messwertdatei& f) { EXPECT_EQ(f.Series(1)->IntegerParameter(1), -1); }},
        {"real parameters", v3("0.5 0 2\n", "0.5 $1 2\n"), true,
         [](const t_messwertdatei& f) {
             EXPECT_EQ(f.Series(1)->RealParameter(1), 0.5);
             // In the real line '$1' ends the reading, so parameter 3 stays 0 though the line
             // holds a 2.
             EXPECT_EQ(f.Series(1)->RealParameter(3), 0.0);
         }},
        // Date and time checks.
        {"29 February 1900", v3("24.05.2004", "29.02.1900"), false},
        {"29 February 2000", v3("24.05.2004", "29.02.2000"), true},
        {"two-digit year 85 widened", v3("24.05.2004", "01.01.85"), true,
         [](const t_messwertdatei& f) { EXPECT_EQ(f.date, "01.01.1985"); }},
        {"two-digit year 00 is a leap year", v3("25.05.2004", "29.02.00"), true,
         [](const t_messwertdatei& f) { EXPECT_EQ(f.Series(1)->date, "29.02.2000"); }},
        {"31 April", v3("25.05.2004", "31.04.2004"), false},
        {"30 February 2004", v3("25.05.2004", "30.02.2004"), false},
        {"month 13", v3("25.05.2004", "01.13.2004"), false},
        {"one-digit day", v3("25.05.2004", "1.05.2004"), false},
        {"hour 24", v3("15:04:11", "24:00:00"), false},
        {"minute 60", v3("14:03:10", "14:60:10"), false},
        {"seven-character time kept", v3("15:04:11", "9:05:03"), true,
         [](const t_messwertdatei& f) { EXPECT_EQ(f.Series(1)->time, "9:05:03"); }},
        {"date check off", v3("24.05.2004", "Pfingsten"), true,
         [](const t_messwertdatei& f) { EXPECT_EQ(f.date, "Pfingsten"); }, false, true},
        {"date check off keeps 8 characters", v3("24.05.2004", "01.01.85"), true,
         [](const t_messwertdatei& f) { EXPECT_EQ(f.date, "01.01.85"); }, false, true},
        {"time check off", v3("15:04:11", "25:99:99"), true, nullptr, true, false},
    };
    for (const Case& c : cases) {
        const Checks checks(c.dateCheck, c.timeCheck);
        // Each case runs under its own Checks, restored before the next; the one-second bound
        // catches a reader that would allocate or loop on counts such as 2147483647 instead of
        // refusing them against the lines the file holds.
        const auto start = std::chrono::steady_clock::now();
        const auto file = parse(c.text);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.what;
        EXPECT_EQ(file != nullptr, c.accepted) << c.what;
        if (file && c.check) c.check(*file);
    }
}

TEST(MeasuredValueFile, ReadsVersion1) {
    // Row labels, parameters 11 and 12, trailing comment lines after the data, an 8-character
    // date; the second series without labels and with only ten parameters.
    const std::string text = "NUVM 1.0 2 03.04.98 08:15:00\n"
                             "Kopf 1\n"
                             "Kopf 2\n"
                             "2 1 7 $10 1 2 03.04.98 08:15:00\n"
                             "1 2 3 4 5 6 7 8 9 10 11 $C\n"
                             "0.5 0 0 0 0 0 0 0 0 0 1.5 2.5\n"
                             "Winkel grd 1\n"
                             "Abw \"  2\n"
                             "1.5 #0\n"
                             "erste\n"
                             "zweite\n"
                             "1 1 0 0 0 0 03.04.1998 08:15:00\n"
                             "1 2 3 4 5 6 7 8 9 10\n"
                             "0 0 0 0 0 0 0 0 0 0\n"
                             "4\n";
    // '2 1 7 $10 1 2' gives 2 values per array, 1 data line, series number 7, flags 16, row labels
    // on and 2 comment lines after the data; the second series has neither labels nor trailing
    // comments.
    const auto file = parse(text);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->version, 1);
    EXPECT_EQ(file->versionText, "1.0");
    // The 8-character date 03.04.98 is widened to 1998 when read.
    EXPECT_EQ(file->date, "03.04.1998");
    EXPECT_EQ(file->headerLines, (std::vector<std::string>{"Kopf 1", "Kopf 2"}));
    ASSERT_EQ(file->SeriesCount(), 2);
    const t_messwertreihe& a = *file->Series(1);
    EXPECT_EQ(a.seriesNumber, 7);
    EXPECT_EQ(a.flags, 16u);
    EXPECT_TRUE(a.hasRowLabels);
    ASSERT_EQ(a.rowLabels.size(), 2u);
    // A label line holds a label of up to 8 characters, a unit of up to 6 and a number; the unit
    // may be a lone '"'.
    EXPECT_EQ(a.rowLabels[0].label, "Winkel");
    EXPECT_EQ(a.rowLabels[0].unit, "grd");
    EXPECT_EQ(a.rowLabels[1].unit, "\"");
    EXPECT_EQ(a.rowLabels[1].number, 2);
    EXPECT_EQ(a.IntegerParameter(11), 11);
    EXPECT_EQ(a.IntegerParameter(12), 12);
    EXPECT_EQ(a.RealParameter(12), 2.5);
    ASSERT_EQ(a.Count(), 1);
    EXPECT_EQ(a.ValueAt(0, 0)->Value(), 1.5);
    EXPECT_FALSE(a.ValueAt(0, 1)->IsValid());
    EXPECT_EQ(a.comments, (std::vector<std::string>{"erste", "zweite"}));
    const t_messwertreihe& b = *file->Series(2);
    EXPECT_FALSE(b.hasRowLabels);
    EXPECT_EQ(b.IntegerParameter(10), 10);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.ValueAt(0, 0)->Value(), 4.0);

    // Written again it becomes a version-3 file that reads back with the same content.
    const std::string again = write(*file);
    // Rewriting gives version 3 with CR LF line ends, the widened date and a header count of 3 for
    // the two header lines; rfind at position 0 tests for that prefix.
    EXPECT_EQ(again.rfind("NUVM 3.0 2 03.04.1998 08:15:00 3\r\n", 0), 0u) << again;
    const auto reread = parse(again);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(write(*reread), again);

    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"a version-3 header count", replaced(text, "08:15:00\nKopf", "08:15:00 3\nKopf")},
        {"parameter 11 without 12", replaced(text, "10 11 $C", "10 11")},
        {"a thirteenth parameter", replaced(text, "10 11 $C", "10 11 12 13")},
        {"nine real parameters", replaced(text, "0 0 0 0 0 0 0 0 0 0\n4", "0 0 0 0 0 0 0 0 0\n4")},
        {"a label of 9 characters", replaced(text, "Winkel", "Winkel123")},
        {"a unit of 7 characters", replaced(text, "grd", "grd4567")},
        {"a label line without number", replaced(text, "grd 1", "grd")},
        {"trailing comment lines beyond the file", replaced(text, "1 2 03.04.98", "1 9 03.04.98")},
    };
    for (const auto& c : refused)
        EXPECT_EQ(parse(c.text), nullptr) << c.what;
}

// A small file with every kind of line, as it must appear byte for byte.
TEST(MeasuredValueFile, WritesTheLayoutExactly) {
    t_messwertdatei file;
    file.date = "24.05.2004";
    file.time = "14:03:10";
    file.headerLines = {"Pr\xFC"
                        "fling 7",
                        ""};
    // kRecordHeaderSeries is written as series number 3740 under an empty NUVB name, and its
    // parameter 5, 2 * 256 + 3, appears as 515.
    t_messwertreihe& header = file.NewSeries(t_messwertreihe::kRecordHeaderSeries);
    header.date = "24.05.2004";
    header.time = "14:05:00";
    header.flags = 3;
    header.SetIntegerParameter(5, 2 * 256 + 3);
    header.comments = {"a\tb", "", ";----------"};
    t_messwertreihe& channel = file.NewSeries(0);
    channel.name = "  X ";
    channel.date = "24.05.2004";
    channel.time = "14:03:10";
    channel.SetIntegerParameter(1, 1);
    channel.SetRealParameter(2, -0.25);
    // Only cells 0, 4 and 5 are stored, so cells 1 to 3 are written as '#0'; 1/3 appears with 11
    // decimals and the invalidated -2.5 as '#02#-2.5'.
    channel.SetValuesPerArray(6);
    for (double position : {0.0, 90.0}) {
        t_block line = channel.NewArray();
        MeasuredValue* cells = AsValues(line.data());
        cells[0].Store(position);
        cells[4].Store(1.0 / 3.0);
        cells[5].Store(-2.5);
        cells[5].Invalidate();
        channel.AddArray(std::move(line));
    }
    // Flags 1 on the second line's cell 4 give the '01#' prefix.
    channel.ValueAt(1, 4)->flags = 1;
    // Worked counts: the first line's 3 is the two header lines plus one; the header series has L
    // 0 and X 5, two parameter lines and three comments, so T is 0 + 5 + 3 = 8, and the channel
    // has T 7 = 2 + 2 + 3. Parameter lines end at the last non-zero parameter, the header's real
    // line is empty, and the name '  X ' is written trimmed.
    EXPECT_EQ(write(file), "NUVM 3.0 2 24.05.2004 14:03:10 3\r\n"
                           "Pr\xFC"
                           "fling 7\r\n"
                           "\r\n"
                           "NUVB \r\n"
                           "0 0 3740 3 24.05.2004 14:05:00\r\n"
                           "8 5\r\n"
                           "0 0 0 0 515\r\n"
                           "\r\n"
                           "a\tb\r\n"
                           "\r\n"
                           ";----------\r\n"
                           "NUVB X\r\n"
                           "6 2 0 0 24.05.2004 14:03:10\r\n"
                           "7 2\r\n"
                           "1\r\n"
                           "0 -0.25\r\n"
                           "0 #0 #0 #0 0.33333333333 #02#-2.5\r\n"
                           "90 #0 #0 #0 01#0.33333333333 #02#-2.5\r\n");
}

// Write, read, write gives the same bytes, through real files.
TEST(MeasuredValueFile, RoundTripIsByteIdentical) {
    t_messwertdatei file(true);
    file.headerLines = {"Drehtisch \xC4\xD6\xDC \xB0", " leading and trailing blanks  "};
    t_messwertreihe& header = file.NewSeries(3740);
    header.Reset(3740, true);
    // A flags value above the low byte must survive too; bit 31 is refused on writing.
    header.flags = 0x00020001;
    header.comments = {
        "remarks\tsecond",     "", "", ";----------", "Messstartzeit=24.05.2004 14:03:10",
        "  indented = value  "};
    // Every third of the 20 integer parameters is 0, so zeros between non-zero values must be kept
    // in place.
    for (int n = 1; n <= 20; ++n)
        header.SetIntegerParameter(n, n % 3 == 0 ? 0 : -n * 1000);
    header.SetRealParameter(19, 1e-3);
    t_messwertreihe& channel = file.NewSeries(0);
    channel.name = "Kanal Y";
    channel.date = "31.12.1999";
    channel.time = "23:59:59";
    channel.SetValuesPerArray(44);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> reading(-60.0, 60.0);
    for (int line = 0; line < 50; ++line) {
        t_block array = channel.NewArray();
        MeasuredValue* cells = AsValues(array.data());
        cells[0].Store(line * 360.0 / 50.0);
        // Residues of line + k give the other forms: multiples of 11 invalidated, of 13 flags 1
        // alone, of 17 a larger number with the flags kept; with line + k at most 92, no cell
        // meets two of these.
        for (int k = 4; k < 44; ++k) {
            if ((line + k) % 7 == 0) continue; // never measured: "#0"
            cells[k].Store(reading(random));
            if ((line + k) % 11 == 0) cells[k].Invalidate();
            if ((line + k) % 13 == 0) cells[k].flags = 1;
            if ((line + k) % 17 == 0) cells[k].value = 123456.789 + k;
        }
        channel.AddArray(std::move(array));
    }
    channel.AddArray({});             // a freed array is written as empty values
    file.NewSeries(0).Reset(0, true); // an inactive channel: no values at all

    // The same object goes to disk, comes back through ReadMeasuredValueFile and goes out again;
    // equal bytes show the reader keeps everything the writer puts out.
    const TestFolder folder;
    const std::string first = folder.File("a.ASC"), second = folder.File("b.ASC");
    ASSERT_EQ(WriteMeasuredValueFile(first, file), 0);
    std::unique_ptr<t_messwertdatei> read;
    ASSERT_EQ(ReadMeasuredValueFile(first, read), 0);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(WriteMeasuredValueFile(second, *read), 0);
    const std::string bytes = ReadBytes(first);
    EXPECT_EQ(bytes, ReadBytes(second));
    EXPECT_NE(bytes.find("01#"), std::string::npos);
    EXPECT_NE(bytes.find("#02#"), std::string::npos);
    EXPECT_NE(bytes.find(" #0 "), std::string::npos);

    // What was read is what was written, not only the same text.
    ASSERT_EQ(read->SeriesCount(), 3);
    const t_messwertreihe& back = *read->Series(2);
    ASSERT_EQ(back.Count(), 51);
    for (int line = 0; line < 50; ++line)
        for (int k = 0; k < 44; ++k) {
            const MeasuredValue& a = *channel.ValueAt(line, k);
            const MeasuredValue& b = *back.ValueAt(line, k);
            EXPECT_EQ(a.flags, b.flags);
            // Values are written with 11 decimals, so a read-back value may differ by up to half
            // of 1e-11, while the flags must match exactly.
            EXPECT_NEAR(a.Value(), b.Value(), 1e-11);
        }
    // The empty 51st array reads back as cells with flags 0.
    for (int k = 0; k < 44; ++k)
        EXPECT_EQ(back.ValueAt(50, k)->flags, 0);
    EXPECT_EQ(read->Series(1)->comments, header.comments);
    EXPECT_EQ(read->Series(1)->IntegerParameter(20), -20000);
    EXPECT_EQ(read->Series(1)->flags, 0x00020001u);
    EXPECT_EQ(read->headerLines, file.headerLines);
}

TEST(MeasuredValueFile, RefusesToWriteWhatWouldNotReadBack) {
    // Builds a minimal file of one series with a single one-value array, which must write before
    // each spoil is applied.
    const auto good = [] {
        auto file = std::make_unique<t_messwertdatei>(true);
        t_messwertreihe& s = file->NewSeries(0);
        s.Reset(0, true);
        s.SetValuesPerArray(1);
        s.AddArray(s.NewArray());
        return file;
    };
    const struct {
        const char* what;
        std::function<void(t_messwertdatei&)> spoil;
    } cases[] = {
        {"no series", [](t_messwertdatei& f) { f.Reset(true); }},
        {"empty file date", [](t_messwertdatei& f) { f.date.clear(); }},
        {"blank in the file time", [](t_messwertdatei& f) { f.time = "12:00 :00"; }},
        {"invalid file date", [](t_messwertdatei& f) { f.date = "31.04.2004"; }},
        {"line break in a header line", [](t_messwertdatei& f) { f.headerLines = {"a\nb"}; }},
        {"line break in the name", [](t_messwertdatei& f) { f.Series(1)->name = "a\nb"; }},
        {"line break in a comment", [](t_messwertdatei& f) { f.Series(1)->comments = {"a\n"}; }},
        {"empty series time", [](t_messwertdatei& f) { f.Series(1)->time.clear(); }},
        {"negative series number", [](t_messwertdatei& f) { f.Series(1)->seriesNumber = -1; }},
        {"flags with bit 31", [](t_messwertdatei& f) { f.Series(1)->flags = 0x80000000u; }},
        {"not a number", [](t_messwertdatei& f) { f.Series(1)->Item(0)->Store(std::nan("")); }},
        {"infinite",
         [](t_messwertdatei& f) {
             f.Series(1)->Item(0)->Store(std::numeric_limits<double>::infinity());
         }},
        {"real parameter not a number",
         [](t_messwertdatei& f) { f.Series(1)->SetRealParameter(4, std::nan("")); }},
        {"more values per array than a block",
         [](t_messwertdatei& f) {
             t_messwertreihe& s = *f.Series(1);
             s.Clear();
             s.SetValuesPerArray(kMaxValuesPerBlock + 1);
         }},
    };
    // Write must refuse each spoiled file without touching its output string, which is preset to
    // "kept" both times.
    for (const auto& c : cases) {
        auto file = good();
        std::string out = "kept";
        ASSERT_TRUE(file->Write(out)) << c.what;
        out = "kept";
        c.spoil(*file);
        EXPECT_FALSE(file->Write(out)) << c.what;
        EXPECT_EQ(out, "kept") << c.what;
    }
    // With the check off an operator's own date text is written and read back as it is.
    const Checks off(false, true);
    auto file = good();
    file->date = "Pfingsten";
    const auto back = parse(write(*file));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->date, "Pfingsten");
    // A number too large for the quick form is written in the general one and reads back.
    auto large = good();
    // The large value must read back exactly, as the comparison uses the raw value field.
    large->Series(1)->Item(0)->Store(-1.5e15);
    const auto largeBack = parse(write(*large));
    ASSERT_NE(largeBack, nullptr);
    EXPECT_EQ(largeBack->Series(1)->Item(0)->value, -1.5e15);
}

TEST(MeasuredValueFile, FailedSaveKeepsThePreviousFile) {
    t_messwertdatei file(true);
    t_messwertreihe& s = file.NewSeries(0);
    s.Reset(0, true);
    // 200 data lines of 44 '#0' tokens are 133 bytes each, 26600 in all, far above the 4096-byte
    // file size limit set below, so that save fails part way.
    s.SetValuesPerArray(44);
    for (int i = 0; i < 200; ++i)
        s.AddArray(s.NewArray());
    std::string text;
    ASSERT_TRUE(file.Write(text));

    const TestFolder folder;
    const std::string target = folder.File("M.ASC");
    const std::string previous = "NUVM the previous measurement\r\n";
    WriteBytes(target, previous);

    // A missing folder reports ENOENT, and a folder as target fails with a non-zero code and stays
    // a folder.
    EXPECT_EQ(WriteMeasuredValueFile(folder.File("missing/M.ASC"), file), ENOENT);
    EXPECT_NE(WriteMeasuredValueFile(folder.Path(), file), 0); // the target is a folder
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));

    // A refused object touches nothing.
    t_messwertdatei empty(true);
    // A file that Write refuses gives -1 and leaves the previous bytes in place.
    EXPECT_EQ(WriteMeasuredValueFile(target, empty), -1);
    EXPECT_EQ(ReadBytes(target), previous);

    // A disk that fills up in the middle of the save.
    {
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // SIGXFSZ is ignored so that passing RLIMIT_FSIZE fails the write with EFBIG instead of
        // ending the process; limit and handler are restored right after the call, so later checks
        // run with normal limits.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const int code = WriteMeasuredValueFile(target, file);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(code, EFBIG);
    }
    // The failed save leaves the previous bytes, and the folder holds only the target, so no
    // partial or temporary file remains.
    EXPECT_EQ(ReadBytes(target), previous);
    EXPECT_EQ(folder.Entries(), 1); // no temporary file left behind

    // A later save without the limit writes exactly the text Write produced.
    ASSERT_EQ(WriteMeasuredValueFile(target, file), 0);
    EXPECT_EQ(ReadBytes(target), text);
}

TEST(MeasuredValueFile, ReadingReportsWhyItFailed) {
    const TestFolder folder;
    std::unique_ptr<t_messwertdatei> file = std::make_unique<t_messwertdatei>();
    // A failed read resets the passed pointer to null, dropping the object it held.
    EXPECT_EQ(ReadMeasuredValueFile(folder.File("none.ASC"), file), ENOENT);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(ReadMeasuredValueFile(folder.Path(), file), EISDIR);
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadMeasuredValueFile(fifo, file), EINVAL); // and does not wait for a writer
    const std::string broken = folder.File("broken.ASC");
    WriteBytes(broken, v3("0 1.5", "0  1.5"));
    // A text that Read refuses gives -1, apart from the errno codes of the file system.
    EXPECT_EQ(ReadMeasuredValueFile(broken, file), -1);
    EXPECT_EQ(file, nullptr);
    const std::string good = folder.File("good.ASC");
    WriteBytes(good, kVersion3);
    EXPECT_EQ(ReadMeasuredValueFile(good, file), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Series(1)->Count(), 2);
}

// A damaged file tells the operator the line and what belongs there; the line of a value
// that does not read is that data line, a count the file cannot keep is the end of the file.
TEST(MeasuredValueFile, DamagedFileNamesTheLineAndWhatWasExpected) {
    const TestFolder folder;
    const struct {
        const char* what;
        std::string text;
        std::size_t line;
        int expected;
    } cases[] = {
        {"empty file", "", 1, ExpectFileHead},
        {"other magic", v3("NUVM", "NUVX"), 1, ExpectFileHead},
        {"more header lines than the file", v3("14:03:10 2", "14:03:10 99"), 11, ExpectHeaderLine},
        {"series head", v3("NUVB", "NUVX"), 3, ExpectSeriesHead},
        {"series date", v3("25.05.2004", "32.05.2004"), 4, ExpectSeriesLine},
        {"line counts", v3("8 3\n", "9 3\n"), 5, ExpectLineCounts},
        {"second data line", v3("#0 01#2.5", "#0 x"), 10, ExpectDataLine},
        {"two blanks in the first data line", v3("0 1.5", "0  1.5"), 9, ExpectDataLine},
        {"data lines missing", v3("#0 01#2.5\n", ""), 10, ExpectDataLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.File("damaged.ASC");
        WriteBytes(path, c.text);
        std::unique_ptr<t_messwertdatei> file;
        MeasuredValueFileProblem problem;
        ASSERT_EQ(ReadMeasuredValueFile(path, file, &problem), -1);
        EXPECT_EQ(problem.line, c.line);
        EXPECT_EQ(problem.expected, c.expected);
    }
    const MeasuredValueFileProblem inside{7, 12, ExpectDataLine}, after{13, 12, ExpectDataLine};
    EXPECT_EQ(DescribeFileProblem(inside),
              "Line 7: a data line: the measured values separated by one blank expected.");
    EXPECT_EQ(DescribeFileProblem(after), "The file ends after line 12: a data line: the measured "
                                          "values separated by one blank expected.");
    EXPECT_EQ(DescribeFileProblem({}), "");
}

// The file's own value text must be exactly the general text form (which is far slower),
// for every flags byte and every kind of number; rounding ties included.
TEST(MeasuredValueFile, ValueTextMatchesTheGeneralForm) {
    // The fixed numbers include signed zero, 5e-12 and its neighbours at the half of the 11th
    // decimal, the smallest subnormal, values that round up at the 11th decimal such as
    // 998.999999999995, very large magnitudes and non-finite values.
    std::vector<double> numbers = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.0,
                                   2.5,
                                   90.0,
                                   359.99,
                                   0.1,
                                   1.0 / 3.0,
                                   -2.0 / 3.0,
                                   1.0 / 4096,
                                   -3.0 / 4096,
                                   5e-12,
                                   4.9e-12,
                                   -5e-12,
                                   1e-300,
                                   4.9e-324,
                                   998.99999999999,
                                   998.999999999995,
                                   998.9999999999999,
                                   999.0,
                                   999.999999999995,
                                   1000.0,
                                   123456.789,
                                   12345678901234.5,
                                   99999999999999.99,
                                   1e14,
                                   1e15,
                                   -1e20,
                                   std::nan(""),
                                   std::numeric_limits<double>::infinity()};
    std::mt19937_64 random(11);
    // Each round adds five kinds: integers scaled down by 10^0 to 10^15, thousandths shifted by
    // 0.1 - 0.3 so they are not exact decimals, raw 64-bit patterns that can be NaNs, infinities
    // or subnormals, multiples of 1/8192, which binary holds exactly, and values near a tie.
    for (int i = 0; i < 20000; ++i) {
        const int decimals = static_cast<int>(random() % 16);
        const double scaled =
            static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000);
        numbers.push_back(scaled / std::pow(10.0, decimals));
        numbers.push_back(static_cast<double>(random() % 999000) / 1000.0 + 0.1 - 0.3);
        std::uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        numbers.push_back(any);
        numbers.push_back(
            static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 8192.0);
        // Next to a rounding tie of the 11th decimal.
        numbers.push_back(static_cast<double>(random() % 99900000000000ULL * 10 + 5) / 1e12);
    }
    int mismatches = 0;
    for (double number : numbers) {
        for (int flags : {0, 1, 2, 3, 0x42, 0x43, 0xFF, 0xFE}) {
            MeasuredValue cell;
            cell.value = number;
            cell.flags = static_cast<std::uint8_t>(flags);
            const std::string general = cell.ValueToText(kAutomaticDecimals);
            // The fast writer appends, so it starts from "x" and must yield "x" plus the general
            // text; only the first 20 mismatches are reported to keep the output short.
            std::string fast = "x";
            const bool written = AppendFileValue(fast, cell);
            MeasuredValue generalRead{}, fastRead{};
            const bool readable = generalRead.ValueFromText(general);
            // The fast writer must refuse exactly the cells whose general text does not read back.
            EXPECT_EQ(written, readable) << general;
            if (written && fast != "x" + general && ++mismatches < 20)
                ADD_FAILURE() << general << " written as " << fast.substr(1);
            if (!readable) continue;
            ASSERT_TRUE(ReadFileValue(general, fastRead)) << general;
            // memcmp over all nine bytes demands the same sign of zero and the same flags, not
            // merely equal values.
            EXPECT_EQ(std::memcmp(&fastRead, &generalRead, sizeof(MeasuredValue)), 0) << general;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Tokens of other forms read exactly as the general reading does.
    for (const char* token :
         {"+1.5",  ".5",   "5.",  "-.5", "1E3", "-1.5E-2", "007",  "-0",    "#0!",
          "#02#0", "01#3", "x#3", "1#2", "#",   "",        "-",    "1.2.3", "0x10",
          "1e3",   "inf",  "nan", " 1",  "1\t", "ab#1",    "#ab#1"}) {
        // Both cells start at 7 with flags 0, so a refused token must leave both untouched in the
        // same way.
        MeasuredValue general{}, fast{};
        general.value = fast.value = 7.0;
        const bool ok = general.ValueFromText(token);
        EXPECT_EQ(ReadFileValue(token, fast), ok) << token;
        EXPECT_EQ(std::memcmp(&fast, &general, sizeof(MeasuredValue)), 0) << token;
    }
}

} // namespace
