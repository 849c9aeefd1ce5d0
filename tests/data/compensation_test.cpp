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

// measured − programmed in 0.0001°: the correction is −value.
Applied readBeckhoff(const std::string& text, D) {
    Applied a;
    std::map<int, std::array<double, 2>> entry;
    for (const std::string& s : lines(text)) {
        if (s.empty() || s[0] == '#') continue;
        int i = 0;
        char which[4] = {};
        long v = 0;
        if (std::sscanf(s.c_str(), "kw.ssfk.table[%d].%3s %ld", &i, which, &v) != 3)
            return {{}, "line " + s};
        entry[i][std::string(which) == "pos" ? 0 : 1] = -v * 1e-4 * kSecondsPerDegree;
    }
    if (entry.size() < 4) return {{}, "too few entries"};
    const int last = entry.rbegin()->first;
    if (entry[last] != entry[0]) a.problem = "first and last entry differ";
    for (const auto& [i, v] : entry)
        a.at[i * 360.0 / last] = v;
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
