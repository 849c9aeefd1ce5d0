#include "data/compensation.h"
#include "data/kivscandaten.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using F = CompensationFormat;
using D = CompensationDirection;
using S = CompensationSign;
using E = CompensationError;

constexpr double kSecondsPerDegree = 3600.0;

// The deviation curve of the synthetic table (arc seconds) and its reversal between the
// directions. The readings carry a constant offset besides, as an autocollimator not zeroed at
// position 1 gives: the tables must not.
double curve(double degrees) {
    const double t = degrees * std::numbers::pi / 180.0;
    return 3.0 * std::sin(t) + 1.0 * std::sin(2.0 * t);
}
double reversal(double degrees) {
    return 0.8 + 0.2 * std::cos(degrees * std::numbers::pi / 180.0);
}
constexpr double kOffset = 0.7;

// reading(position index, cycle, direction) in arc seconds; NAN for a reading not taken.
using Readings = std::function<double(int, int, int)>;

// A channel at the nominal positions given, measured in `cycles` cycles and evaluated.
void measure(t_kivscandaten& channel, const std::vector<double>& nominal, int cycles,
             const Readings& reading, bool bidirectional = true) {
    const int positions = static_cast<int>(nominal.size());
    // Sized directly: a file holds more positions than a template offers.
    channel.active = true;
    channel.bidirectional = bidirectional;
    channel.Raw().SetSize(2 * cycles + 4, positions, false);
    channel.Configure(nullptr, 0);
    for (int p = 0; p < positions; ++p) {
        channel.Raw().Cell(0, p)->Store(nominal[static_cast<size_t>(p)]);
        for (int k = 1; k <= cycles; ++k)
            for (int d = 0; d < (bidirectional ? 2 : 1); ++d)
                if (const double v = reading(p, k, d); !std::isnan(v))
                    channel.CycleColumn(k, d)[p].Store(v);
    }
    channel.Evaluate(t_kivscandaten::ISO230_2);
}

std::vector<double> steps(int count, double step, double first = 0.0) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i)
        v.push_back(first + i * step);
    return v;
}

// The synthetic curve on `nominal`, two cycles that scatter around it by ±0.1″.
void measureCurve(t_kivscandaten& channel, const std::vector<double>& nominal) {
    measure(channel, nominal, 2, [&](int p, int k, int d) {
        const double a = nominal[static_cast<size_t>(p)];
        return curve(a) + kOffset + (d == 0 ? 0.5 : -0.5) * reversal(a) + (k == 1 ? 0.1 : -0.1);
    });
}

// The deviation the table must remove at an angle: relative to the mean of both directions at
// position 1 (0°, where the curve is 0), so a direction keeps its half of the reversal.
double expectedDeviation(double degrees, int direction /* 0 mean, 1 positive, 2 negative */) {
    const double half = direction == 0 ? 0.0 : (direction == 1 ? 0.5 : -0.5) * reversal(degrees);
    return curve(degrees) + half;
}

CompensationRequest request(F format, D direction = D::Mean) {
    CompensationRequest r;
    r.format = format;
    r.direction = direction;
    r.axis = "C1";
    r.source = "turn.ASC";
    r.channelName = "X";
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// What a controller makes of a table: the correction (arc seconds) it applies at each angle
// of the table, per direction (0 positive, 1 negative), read the way its documentation says.
struct Applied {
    std::map<double, std::array<double, 2>> at; // angle in degrees → correction
    std::string problem;                        // what the reader could not accept
};

// Deviation and correction columns; the correction is what an operator would enter.
Applied readCsv(const std::string& text, D direction) {
    Applied a;
    const std::vector<std::string> l = lines(text);
    if (l.empty() || !startsWith(l[0], "position_deg,")) return {{}, "no header"};
    std::vector<std::string> names;
    std::istringstream header(l[0]);
    for (std::string n; std::getline(header, n, ',');)
        names.push_back(n);
    for (size_t i = 1; i < l.size(); ++i) {
        std::map<std::string, double> row;
        std::istringstream cells(l[i]);
        size_t c = 0;
        for (std::string cell; std::getline(cells, cell, ','); ++c)
            if (!cell.empty() && c < names.size()) row[names[c]] = std::stod(cell);
        const double angle = row["position_deg"];
        // The columns must agree among themselves.
        if (std::fabs(row["deviation_mean_deg"] * kSecondsPerDegree -
                      row["deviation_mean_arcsec"]) > 0.001)
            a.problem = "degrees and arc seconds differ at " + l[i];
        if (direction == D::Both)
            a.at[angle] = {row["correction_positive_arcsec"], row["correction_negative_arcsec"]};
        else
            a.at[angle] = {row["correction_arcsec"], row["correction_arcsec"]};
        const double pos =
            direction == D::Both ? row["deviation_positive_arcsec"] : row["deviation_mean_arcsec"];
        if (std::fabs(a.at[angle][0] + pos) > 1e-9) a.problem = "correction is not -deviation";
    }
    return a;
}

// A positive value moves the axis in the negative direction: the applied correction is −value.
Applied readSiemens(const std::string& text, D) {
    Applied a;
    const std::vector<std::string> l = lines(text);
    if (l.size() < 3 || l[0] != "%_N_AX_EEC_INI" || l[1] != "CHANDATA(1)" || l.back() != "M17")
        return {{}, "frame"};
    std::map<int, double> value;
    double step = 0, minimum = -1, maximum = -1;
    bool modulo = false;
    for (const std::string& s : l) {
        int i = 0;
        double v = 0;
        char axis[16] = {};
        if (std::sscanf(s.c_str(), "$AA_ENC_COMP[0,%d,%15[^]]]=%lf", &i, axis, &v) == 3) {
            if (std::string(axis) != "C1") return {{}, "axis " + std::string(axis)};
            value[i] = v;
        } else if (std::sscanf(s.c_str(), "$AA_ENC_COMP_STEP[0,C1]=%lf", &v) == 1) {
            step = v;
        } else if (std::sscanf(s.c_str(), "$AA_ENC_COMP_MIN[0,C1]=%lf", &v) == 1) {
            minimum = v;
        } else if (std::sscanf(s.c_str(), "$AA_ENC_COMP_MAX[0,C1]=%lf", &v) == 1) {
            maximum = v;
        } else if (s == "$AA_ENC_COMP_IS_MODULO[0,C1]=1") {
            modulo = true;
        } else if (!s.empty() && s[0] != ';' && s != l[0] && s != l[1] && s != "M17") {
            return {{}, "unexpected line " + s};
        }
    }
    if (!modulo || minimum != 0 || maximum != 360 || step <= 0) return {{}, "parameters"};
    const int last = static_cast<int>(std::lround(360.0 / step));
    if (std::fabs(last * step - 360.0) > 1e-9) return {{}, "the steps do not make a turn"};
    if (static_cast<int>(value.size()) != last + 1 || value.rbegin()->first != last)
        return {{}, "points"};
    if (value[last] != value[0]) a.problem = "the value at 360 deg differs from 0 deg";
    for (const auto& [i, v] : value)
        a.at[i * step] = {-v * kSecondsPerDegree, -v * kSecondsPerDegree};
    return a;
}

// Its parser takes lines of exactly three numbers and stops at the first other one; type 1
// adds the forward or reverse value to the command.
Applied readLinuxCnc(const std::string& text, D) {
    Applied a;
    double previous = -1e9;
    const std::vector<std::string> l = lines(text);
    if (l.size() > 256) return {{}, "more than 256 lines"};
    for (const std::string& s : l) {
        double n, f, r;
        char rest;
        if (std::sscanf(s.c_str(), "%lf %lf %lf %c", &n, &f, &r, &rest) != 3)
            return {{}, "not three numbers: " + s};
        if (n <= previous) return {{}, "not ascending: " + s};
        previous = n;
        a.at[n] = {f * kSecondsPerDegree, r * kSecondsPerDegree};
    }
    return a;
}

// A TwinCAT leadscrew error compensation list as the controller reads it: "key value" lines
// and "#" comments. The list's own parameters must all be there and agree with the table:
// metric units (0.0001° on a rotary axis), modulo with the first and last entry equal, the
// entry count, the interval from the start position or a setpoint per entry, bilateral for
// a table per direction. measured − programmed: the correction is −value.
Applied readBeckhoff(const std::string& text, D direction) {
    Applied a;
    std::map<std::string, long> key;
    std::map<int, std::array<long, 2>> entry;
    std::map<int, long> setpoint;
    for (const std::string& s : lines(text)) {
        if (s.empty() || s[0] == '#') continue;
        int i = 0;
        char element[16] = {};
        long v = 0;
        char name[64] = {};
        if (std::sscanf(s.c_str(), "kw.ssfk.table[%d].%15s %ld", &i, element, &v) == 3) {
            const std::string e(element);
            if (e == "setpoint")
                setpoint[i] = v;
            else if (e == "pos" || e == "neg")
                entry[i][e == "pos" ? 0 : 1] = v;
            else
                return {{}, "element " + e};
        } else if (std::sscanf(s.c_str(), "%63s %ld", name, &v) == 2 &&
                   (startsWith(name, "kw.ssfk.") || startsWith(name, "kopf."))) {
            key[name] = v;
        } else if (!startsWith(s, "kopf.log_achs_name ")) {
            return {{}, "line " + s};
        }
    }
    for (const char* k : {"kw.ssfk.unit", "kw.ssfk.interval", "kw.ssfk.kw_startpos",
                          "kw.ssfk.kw_nr_max", "kw.ssfk.bilateral", "kw.ssfk.modulo"})
        if (!key.count(k)) return {{}, std::string("missing ") + k};
    if (key["kw.ssfk.unit"] != 1 || key["kw.ssfk.modulo"] != 1) return {{}, "unit or modulo"};
    if (key["kw.ssfk.bilateral"] != (direction == D::Both ? 1 : 0)) return {{}, "bilateral"};
    const int count = static_cast<int>(key["kw.ssfk.kw_nr_max"]);
    if (static_cast<int>(entry.size()) != count || entry.rbegin()->first != count - 1)
        return {{}, "entries"};
    const long interval = key["kw.ssfk.interval"];
    if (interval == 0 && static_cast<int>(setpoint.size()) != count) return {{}, "setpoints"};
    if (interval != 0 && !setpoint.empty()) return {{}, "setpoints beside an interval"};
    if (entry[count - 1] != entry[0]) a.problem = "first and last entry differ";
    for (const auto& [i, v] : entry) {
        const long at = interval != 0 ? key["kw.ssfk.kw_startpos"] + i * interval : setpoint[i];
        const double degrees = at * 1e-4;
        // Units of 0.0001°: a setpoint lies within half a unit of the grid.
        if (std::fabs(degrees - i * 360.0 / (count - 1)) > 0.5e-4 + 1e-9)
            a.problem = "entry " + std::to_string(i) + " at " + std::to_string(degrees);
        a.at[i * 360.0 / (count - 1)] = {-v[0] * 1e-4 * kSecondsPerDegree,
                                         -v[1] * 1e-4 * kSecondsPerDegree};
    }
    return a;
}

// A HEIDENHAIN compensation-value table: the BEGIN line, a header naming NR, AXISPOS, the
// axis and BACKLASH, rows by the header's columns, [END]. The axis column holds the error
// (actual − nominal) of the positive direction or of both, BACKLASH the negative direction's
// where there are two tables; a rotary axis runs 0 … 360.
Applied readHeidenhain(const std::string& text, D direction) {
    Applied a;
    const std::vector<std::string> l = lines(text);
    if (l.size() < 4 || l[0] != "BEGIN C1.COM MM" || l.back() != "[END]") return {{}, "frame"};
    const std::string& header = l[1];
    const size_t axisColumn = header.find(" C1 ") + 1, backlashColumn = header.find("BACKLASH");
    if (!startsWith(header, "NR ") || header.find("AXISPOS") == std::string::npos ||
        axisColumn == 0 || backlashColumn == std::string::npos)
        return {{}, "header " + header};
    for (size_t i = 2; i + 1 < l.size(); ++i) {
        const std::string& row = l[i];
        int nr = 0;
        double position = 0, value = 0;
        if (std::sscanf(row.c_str(), "%d %lf", &nr, &position) != 2 ||
            nr != static_cast<int>(i) - 2)
            return {{}, "row " + row};
        if (std::sscanf(row.substr(axisColumn).c_str(), "%lf", &value) != 1)
            return {{}, "value " + row};
        double negative = value;
        const bool hasBacklash = row.size() > backlashColumn;
        if (hasBacklash != (direction == D::Both)) return {{}, "BACKLASH cell " + row};
        if (hasBacklash) negative = std::stod(row.substr(backlashColumn));
        a.at[position] = {-value * kSecondsPerDegree, -negative * kSecondsPerDegree};
    }
    if (a.at.begin()->first != 0.0 || a.at.rbegin()->first != 360.0) return {{}, "not 0 ... 360"};
    if (a.at.begin()->second != a.at.rbegin()->second) a.problem = "360 differs from 0";
    return a;
}

// Increments per interval in units of detection unit × magnification; the correction at a
// point is their sum from the reference point on.
Applied readFanuc(const std::string& text, double unit, int reference) {
    Applied a;
    std::map<int, long> value;
    bool table = false;
    for (const std::string& s : lines(text)) {
        if (s.empty() || s[0] == '#') continue;
        if (s == "point value") {
            table = true;
            continue;
        }
        int n = 0;
        long v = 0;
        if (!table || std::sscanf(s.c_str(), "%d %ld", &n, &v) != 2) return {{}, "line " + s};
        value[n] = v;
    }
    if (value.empty() || value.begin()->first != reference) return {{}, "reference point"};
    const int count = value.rbegin()->first - reference; // intervals of a turn
    if (value[reference] != value[reference + count])
        a.problem = "reference point differs from the last point";
    long sum = 0;
    a.at[0.0] = {0.0, 0.0};
    for (int k = 1; k <= count; ++k) {
        sum += value[reference + k];
        const double c = sum * unit * kSecondsPerDegree;
        a.at[k * 360.0 / count] = {c, c};
    }
    if (sum != 0) a.problem = "the values of a turn sum to " + std::to_string(sum);
    return a;
}

// Round trip: the synthetic curve at 36 positions → table → what the controller applies →
// the residual it leaves at every position is within the rounding of the format.
TEST(CompensationTable, RoundTripLeavesOnlyTheRoundingOfEachFormat) {
    t_kivscandaten channel;
    measureCurve(channel, steps(36, 10.0));
    const double sixDecimals = 0.5e-6 * kSecondsPerDegree;
    struct Case {
        F format;
        D direction;
        double tolerance; // arc seconds
        double detectionUnit = 0;
        int magnification = 0;
    };
    const Case cases[] = {
        {F::Csv, D::Mean, 0.0005},
        {F::Csv, D::Both, 0.0005},
        {F::Siemens, D::Mean, sixDecimals},
        {F::LinuxCnc, D::Mean, sixDecimals},
        {F::LinuxCnc, D::Both, sixDecimals},
        {F::Beckhoff, D::Mean, 0.5e-4 * kSecondsPerDegree},
        {F::Beckhoff, D::Both, 0.5e-4 * kSecondsPerDegree},
        {F::Heidenhain, D::Mean, sixDecimals},
        {F::Heidenhain, D::Both, sixDecimals},
        {F::Fanuc, D::Mean, 0.5e-4 * kSecondsPerDegree, 1e-4, 1},
        {F::Fanuc, D::Mean, 1.5e-4 * kSecondsPerDegree, 1e-4, 3},
        {F::Fanuc, D::Mean, 0.5e-3 * kSecondsPerDegree, 1e-3, 1}, // coarser than the curve
    };
    for (const Case& c : cases) {
        CompensationRequest r = request(c.format, c.direction);
        r.referencePoint = 7;
        if (c.detectionUnit > 0) {
            r.detectionUnit = c.detectionUnit;
            r.magnification = c.magnification;
        }
        const CompensationResult table = MakeCompensationTable(channel, r);
        const std::string label = std::to_string(static_cast<int>(c.format)) + "/" +
                                  std::to_string(static_cast<int>(c.direction));
        ASSERT_TRUE(table.ok()) << label << ": " << CompensationErrorText(table, channel);
        Applied applied;
        switch (c.format) {
        case F::Csv:
            applied = readCsv(table.text, c.direction);
            break;
        case F::Siemens:
            applied = readSiemens(table.text, c.direction);
            break;
        case F::LinuxCnc:
            applied = readLinuxCnc(table.text, c.direction);
            break;
        case F::Beckhoff:
            applied = readBeckhoff(table.text, c.direction);
            break;
        case F::Fanuc:
            applied = readFanuc(table.text, c.detectionUnit * c.magnification, 7);
            break;
        case F::Heidenhain:
            applied = readHeidenhain(table.text, c.direction);
            break;
        }
        EXPECT_EQ(applied.problem, "") << label << "\n" << table.text;
        // Every measured position, and 360° for the formats that close the turn.
        const size_t expectedPoints = c.format == F::Csv ? 36 : 37;
        ASSERT_EQ(applied.at.size(), expectedPoints) << label << "\n" << table.text;
        for (const auto& [angle, correction] : applied.at) {
            for (int d = 0; d < 2; ++d) {
                const int column = c.direction == D::Mean ? 0 : d + 1;
                const double residual = expectedDeviation(angle, column) + correction[d];
                EXPECT_LE(std::fabs(residual), c.tolerance + 1e-9)
                    << label << " at " << angle << " deg, direction " << d;
            }
        }
    }
}

// One deviation of +0.001° (3.6″) at 90°, nothing elsewhere: the line of each format that holds
// 90°, with the documented sign and with the sign turned round.
TEST(CompensationTable, SignOfEachFormatAsItsControllerDocumentsIt) {
    t_kivscandaten channel;
    const std::vector<double> nominal = steps(12, 30.0);
    measure(channel, nominal, 1,
            [&](int p, int, int) { return nominal[static_cast<size_t>(p)] == 90.0 ? 3.6 : 0.0; });
    struct Case {
        F format;
        const char* sign; // "" for the format's own
        std::vector<std::string> lines;
    } const cases[] = {
        {F::Csv, "", {"90,3.600,3.600,3.600,0.00100000,0.00100000,0.00100000,-3.600,-0.00100000"}},
        {F::Siemens, "", {"$AA_ENC_COMP[0,3,C1]=0.001000"}},
        {F::Siemens, "correction", {"$AA_ENC_COMP[0,3,C1]=-0.001000"}},
        {F::LinuxCnc, "", {"90 -0.001000 -0.001000"}},
        {F::LinuxCnc, "deviation", {"90 0.001000 0.001000"}},
        {F::Beckhoff, "", {"kw.ssfk.table[3].pos 10", "kw.ssfk.table[3].neg 10"}},
        {F::Heidenhain, "", {"3      90.0000          0.001000"}},
        {F::Heidenhain, "correction", {"3      90.0000          -0.001000"}},
        // Points 0 … 12 from the reference point 0: the change into 90° and out of it.
        {F::Fanuc, "", {"3 -10", "4 10"}},
        {F::Fanuc, "deviation", {"3 10", "4 -10"}},
    };
    for (const Case& c : cases) {
        CompensationRequest r = request(c.format);
        r.detectionUnit = 1e-4;
        if (*c.sign) {
            r.signGiven = true;
            r.sign = std::string(c.sign) == "deviation" ? S::Deviation : S::Correction;
        }
        const CompensationResult table = MakeCompensationTable(channel, r);
        ASSERT_TRUE(table.ok()) << CompensationErrorText(table, channel);
        const std::vector<std::string> written = lines(table.text);
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(written.begin(), written.end(), line), written.end())
                << line << "\n"
                << table.text;
        // The notes say what the values are; a sign against the documentation is flagged.
        std::string notes;
        for (const std::string& n : table.notes)
            notes += n + "\n";
        if (c.format != F::Csv) {
            const S used = *c.sign ? r.sign : DefaultCompensationSign(c.format);
            EXPECT_NE(notes.find(used == S::Deviation ? "values: the deviation (actual - target)"
                                                      : "values: the correction (target - actual)"),
                      std::string::npos)
                << notes;
            EXPECT_EQ(notes.find("WARNING: the sign") != std::string::npos, *c.sign != 0) << notes;
        }
        EXPECT_NE(notes.find("measure again"), std::string::npos);
    }
    EXPECT_EQ(DefaultCompensationSign(F::Siemens), S::Deviation);
    EXPECT_EQ(DefaultCompensationSign(F::Beckhoff), S::Deviation);
    EXPECT_EQ(DefaultCompensationSign(F::LinuxCnc), S::Correction);
    EXPECT_EQ(DefaultCompensationSign(F::Fanuc), S::Correction);
    EXPECT_EQ(DefaultCompensationSign(F::Heidenhain), S::Deviation);
}

// A full turn is recognised however the positions run, with the closing position one turn
// after the first, and from a first position other than 0°: the table at 0° … 360° is the same.
TEST(CompensationTable, FullTurnWhateverTheOrderOfThePositions) {
    struct Case {
        const char* name;
        std::vector<double> nominal;
    };
    std::vector<double> closed = steps(13, 30.0);
    std::vector<double> descending = steps(12, -30.0);
    std::vector<double> fromSixty = steps(12, 30.0, 60.0); // 60 … 390
    std::vector<double> sevenths = steps(7, 360.0 / 7);    // a step that no decimals write exactly
    const Case cases[] = {{"closed", closed},
                          {"descending", descending},
                          {"from 60", fromSixty},
                          {"sevenths", sevenths}};
    for (const Case& c : cases) {
        t_kivscandaten channel;
        measureCurve(channel, c.nominal);
        const CompensationResult table = MakeCompensationTable(channel, request(F::Siemens));
        ASSERT_TRUE(table.ok()) << c.name << ": " << CompensationErrorText(table, channel);
        const Applied applied = readSiemens(table.text, D::Mean);
        EXPECT_EQ(applied.problem, "") << c.name;
        const size_t points = c.nominal.size() == 13 ? 13 : c.nominal.size() + 1;
        ASSERT_EQ(applied.at.size(), points) << c.name << "\n" << table.text;
        // The zero point is position 1, wherever it lies.
        const double zero = curve(c.nominal[0]);
        for (const auto& [angle, correction] : applied.at)
            EXPECT_NEAR(correction[0], zero - curve(angle), 0.002) << c.name << " at " << angle;
    }
}

TEST(CompensationTable, RefusesWhatCannotGiveASoundTable) {
    const auto allRead = [](int, int, int) { return 1.0; };
    struct Case {
        const char* name;
        std::vector<double> nominal;
        Readings reading;
        bool bidirectional;
        CompensationRequest request;
        E error;
        int position;
    };
    CompensationRequest noAxis = request(F::Siemens);
    noAxis.axis.clear();
    CompensationRequest badAxis = request(F::Beckhoff);
    badAxis.axis = "C1]=0\nM30";
    CompensationRequest noMagnification = request(F::Fanuc);
    noMagnification.magnification = 0;
    CompensationRequest noUnit = request(F::Fanuc);
    noUnit.detectionUnit = 0;
    const Readings missing = [](int p, int, int d) { return p == 4 && d == 1 ? NAN : 1.0; };
    const std::vector<double> turn = steps(12, 30.0);
    const std::vector<double> arc = steps(30, 10.0); // 0 … 290°
    const std::vector<double> uneven = {0, 30, 60, 100, 120, 150, 180, 210, 240, 270, 300, 330};
    const Case cases[] = {
        {"two positions", {0, 180}, allRead, true, request(F::Csv), E::TooFewPositions, 0},
        {"a missing reading", turn, missing, true, request(F::Csv), E::PositionNotMeasured, 5},
        {"arc for siemens", arc, allRead, true, request(F::Siemens), E::NotAFullTurn, 0},
        {"arc for beckhoff", arc, allRead, true, request(F::Beckhoff), E::NotAFullTurn, 0},
        {"arc for fanuc", arc, allRead, true, request(F::Fanuc), E::NotAFullTurn, 0},
        {"uneven steps", uneven, allRead, true, request(F::Siemens), E::NotAFullTurn, 0},
        {"repeated for linuxcnc",
         {0, 10, 20, 10},
         allRead,
         true,
         request(F::LinuxCnc),
         E::RepeatedPosition,
         4},
        {"over 256 lines", steps(300, 1.2), allRead, true, request(F::LinuxCnc), E::TooManyPoints,
         0},
        {"both of one direction", turn, allRead, false, request(F::LinuxCnc, D::Both),
         E::OneDirectionOnly, 0},
        {"both for siemens", turn, allRead, true, request(F::Siemens, D::Both), E::OneTableFormat,
         0},
        {"both for fanuc", turn, allRead, true, request(F::Fanuc, D::Both), E::OneTableFormat, 0},
        {"siemens without axis", turn, allRead, true, noAxis, E::MissingAxisName, 0},
        {"axis that writes code", turn, allRead, true, badAxis, E::InvalidAxisName, 0},
        {"magnification 0", turn, allRead, true, noMagnification, E::InvalidParameter, 0},
        {"detection unit 0", turn, allRead, true, noUnit, E::InvalidParameter, 0},
    };
    for (const Case& c : cases) {
        t_kivscandaten channel;
        measure(channel, c.nominal, 1, c.reading, c.bidirectional);
        const CompensationResult table = MakeCompensationTable(channel, c.request);
        EXPECT_EQ(table.error, c.error) << c.name;
        EXPECT_EQ(table.position, c.position) << c.name;
        EXPECT_TRUE(table.text.empty()) << c.name;
        EXPECT_FALSE(CompensationErrorText(table, channel).empty()) << c.name;
    }
    // What a partial arc still gives: formats without a turn take it as it is.
    t_kivscandaten partial;
    measure(partial, arc, 1, allRead);
    for (F format : {F::Csv, F::LinuxCnc})
        EXPECT_TRUE(MakeCompensationTable(partial, request(format)).ok());
    const std::string linuxcnc = MakeCompensationTable(partial, request(F::LinuxCnc)).text;
    EXPECT_TRUE(startsWith(lines(linuxcnc).front(), "0 ")) << linuxcnc;
    EXPECT_TRUE(startsWith(lines(linuxcnc).back(), "290 ")) << linuxcnc;
    // A channel never measured.
    t_kivscandaten inactive;
    EXPECT_EQ(MakeCompensationTable(inactive, request(F::Csv)).error, E::ChannelNotMeasured);
}

// The list loads as it is: its parameters are written, an interval where the step is a whole
// number of 0.0001°, a setpoint per entry where it is not (360°/7), the header where the axis
// is known.
TEST(CompensationTable, TwinCatListCarriesItsOwnParameters) {
    struct Case {
        const char* name;
        int positions;
        int axisNumber;
        std::vector<std::string> lines;  // present
        std::vector<std::string> absent; // line starts that must not be there
    } const cases[] = {
        {"twelve",
         12,
         0,
         {"kw.ssfk.unit 1", "kw.ssfk.interval 300000", "kw.ssfk.kw_startpos 0",
          "kw.ssfk.kw_nr_max 13", "kw.ssfk.bilateral 0", "kw.ssfk.modulo 1",
          "kopf.log_achs_name C1"},
         {"kw.ssfk.table[0].setpoint", "kopf.achs_nr"}},
        {"sevenths",
         7,
         3,
         {"kopf.achs_nr 3", "kw.ssfk.interval 0", "kw.ssfk.kw_nr_max 8",
          "kw.ssfk.table[1].setpoint 514286", "kw.ssfk.table[7].setpoint 3600000"},
         {"# WARNING: no kopf.achs_nr"}},
    };
    for (const Case& c : cases) {
        t_kivscandaten channel;
        measureCurve(channel, steps(c.positions, 360.0 / c.positions));
        CompensationRequest r = request(F::Beckhoff);
        r.axisNumber = c.axisNumber;
        const CompensationResult table = MakeCompensationTable(channel, r);
        ASSERT_TRUE(table.ok()) << c.name << ": " << CompensationErrorText(table, channel);
        const std::vector<std::string> written = lines(table.text);
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(written.begin(), written.end(), line), written.end())
                << c.name << ": " << line << "\n"
                << table.text;
        for (const std::string& start : c.absent)
            EXPECT_TRUE(std::none_of(written.begin(), written.end(),
                                     [&](const std::string& l) { return startsWith(l, start); }))
                << c.name << ": " << start;
        EXPECT_EQ(readBeckhoff(table.text, D::Mean).problem, "") << c.name;
    }
}

// Values no controller takes are refused whole, and so is a table whose rounded entries leave
// the format's numbers: never a table with garbage in it.
TEST(CompensationTable, RefusesValuesNoControllerTakes) {
    const std::vector<double> turn = steps(12, 30.0);
    struct Case {
        const char* name;
        std::vector<double> nominal;
        Readings reading;
        CompensationRequest request;
        E error;
    };
    const Readings huge = [](int p, int, int) { return p == 3 ? 1e60 : 1.0; };
    const Readings infinite = [](int p, int, int) { return p == 3 ? INFINITY : 1.0; };
    const Readings degree = [](int p, int, int) { return p == 5 ? 3600.0 : 0.0; };
    const Readings fine = [](int p, int, int) { return 0.5 * p; };
    std::vector<double> farAway = turn;
    farAway[4] = 1e60;
    CompensationRequest tinyUnit = request(F::Fanuc);
    tinyUnit.detectionUnit = 1e-300;
    CompensationRequest badAxisNumber = request(F::Beckhoff);
    badAxisNumber.axisNumber = 70000;
    const Case cases[] = {
        {"1e60 arcsec, csv", turn, huge, request(F::Csv), E::ValueOutOfRange},
        {"1e60 arcsec, linuxcnc", turn, huge, request(F::LinuxCnc), E::ValueOutOfRange},
        {"a degree", turn, degree, request(F::Siemens), E::ValueOutOfRange},
        {"nominal 1e60, csv", farAway, fine, request(F::Csv), E::ValueOutOfRange},
        {"detection unit 1e-300", turn, fine, tinyUnit, E::TableOutOfRange},
        {"axis number 70000", turn, fine, badAxisNumber, E::InvalidParameter},
    };
    for (const Case& c : cases) {
        t_kivscandaten channel;
        measure(channel, c.nominal, 1, c.reading);
        const CompensationResult table = MakeCompensationTable(channel, c.request);
        EXPECT_EQ(table.error, c.error) << c.name << "\n" << table.text;
        EXPECT_TRUE(table.text.empty() && table.notes.empty()) << c.name;
        EXPECT_FALSE(CompensationErrorText(table, channel).empty()) << c.name;
    }
    // An infinite reading never reaches a table either way.
    t_kivscandaten channel;
    measure(channel, turn, 1, infinite);
    const CompensationResult table = MakeCompensationTable(channel, request(F::Csv));
    EXPECT_FALSE(table.ok());
    EXPECT_TRUE(table.text.empty());
}

// Every table of the mean comes with the backlash: the mean reversal and the value to enter
// (x̄↓ − x̄↑, here −0.8″: the synthetic axis runs ahead after a reversal) in the controller's
// parameter; tables per direction say they hold it; one direction has none.
TEST(CompensationTable, BacklashComesWithEveryTableOfTheMean) {
    t_kivscandaten channel;
    measureCurve(channel, steps(36, 10.0));
    const struct {
        F format;
        D direction;
        const char* says;
    } cases[] = {
        {F::Csv, D::Mean, "enter -0.800 arcsec = -0.000222 deg as the controller's backlash"},
        {F::Siemens, D::Mean, "as MD32450 $MA_BACKLASH[0]"},
        {F::LinuxCnc, D::Mean, "as [JOINT_n]BACKLASH"},
        {F::Beckhoff, D::Mean, "= -2 x 0.0001 deg as getriebe[i].lose (P-AXIS-00103)"},
        {F::Fanuc, D::Mean, "= -222 detection units as parameter 1851"},
        {F::Heidenhain, D::Mean, "as MP710.x"},
        {F::Beckhoff, D::Both, "held in the tables per direction"},
    };
    for (const auto& c : cases) {
        CompensationRequest r = request(c.format, c.direction);
        r.detectionUnit = 1e-6;
        const CompensationResult table = MakeCompensationTable(channel, r);
        ASSERT_TRUE(table.ok()) << CompensationErrorText(table, channel);
        EXPECT_TRUE(table.backlash.measured);
        EXPECT_NEAR(table.backlash.mean, 0.8, 1e-9);
        EXPECT_NEAR(table.backlash.toEnter, -0.8, 1e-9);
        EXPECT_NE(table.backlash.text.find(c.says), std::string::npos) << table.backlash.text;
        EXPECT_NE(std::find(table.notes.begin(), table.notes.end(), table.backlash.text),
                  table.notes.end());
    }
    t_kivscandaten oneWay;
    measure(
        oneWay, steps(12, 30.0), 1, [](int p, int, int) { return 0.1 * p; }, false);
    const CompensationResult table = MakeCompensationTable(oneWay, request(F::Siemens));
    ASSERT_TRUE(table.ok());
    EXPECT_FALSE(table.backlash.measured);
    EXPECT_EQ(table.backlash.text, "backlash: not measured (one direction only)");
}

// A cycle that stopped short leaves positions measured by fewer cycles: the table is written
// from the means there, and the notes say so.
TEST(CompensationTable, ReadingsOfAnUnfinishedCycleAreNoted) {
    t_kivscandaten channel;
    measure(channel, steps(12, 30.0), 2,
            [](int p, int k, int) { return k == 2 && p >= 9 ? NAN : 0.5 * p; });
    const CompensationResult table = MakeCompensationTable(channel, request(F::Siemens));
    ASSERT_TRUE(table.ok()) << CompensationErrorText(table, channel);
    bool noted = false;
    for (const std::string& n : table.notes)
        noted = noted || n.find("6 readings were not taken") != std::string::npos;
    EXPECT_TRUE(noted);
    EXPECT_NE(table.text.find("$AA_ENC_COMP[0,11,C1]=0.001528"), std::string::npos) << table.text;
}

} // namespace
