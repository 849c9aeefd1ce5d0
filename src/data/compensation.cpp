#include "data/compensation.h"

#include "data/kivscandaten.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <numeric>

namespace {

using R = t_kivscandaten::Result;

constexpr double kArcSecondsPerDegree = 3600.0;
// Nominal positions closer than this are the same angle: files keep them with a few decimals,
// and 0.0001° (0.36″) is far below any step a table is measured in.
constexpr double kSameAngle = 1e-4;
// Its parser stops at the 257th line without a word.
constexpr int kLinuxCncMaximumLines = 256;
// Degrees written with 6 decimals resolve 0.0036″, well below what an autocollimator reads.
constexpr int kDegreeDecimals = 6;
// The leadscrew error compensation of a rotary axis takes whole units of 0.0001°, as every
// rotary position of that controller; its lists hold at most 1500 entries unless configured.
constexpr double kBeckhoffUnit = 1e-4;
constexpr int kBeckhoffMaximumEntries = 1499;
// Integer entries of the formats that take them are 32-bit.
constexpr double kLargestEntry = INT32_MAX;

// One measured position: its deviations (actual − target, arc seconds) from the zero point.
struct Point {
    double nominal = 0.0;
    double mean = 0.0, positive = 0.0, negative = 0.0;
};

// Which of a point's deviations a table column takes.
enum class Column { Mean, Positive, Negative };

double deviationOf(const Point& p, Column c) {
    switch (c) {
    case Column::Positive:
        return p.positive;
    case Column::Negative:
        return p.negative;
    default:
        return p.mean;
    }
}

struct Measured {
    std::vector<Point> points; // in the order of the positions
    bool bidirectional = false;
    int missingReadings = 0;   // of cycles that did not reach a position in a direction
    double reversalMean = 0.0; // mean |x̄↑ − x̄↓|
    double backlash = 0.0;     // mean of x̄↓ − x̄↑
};

CompensationResult failure(CompensationError error, int position = 0) {
    CompensationResult r;
    r.error = error;
    r.position = position;
    return r;
}

// The deviations of every position, or the first position that has none. A bidirectional
// measurement needs both directions everywhere: a mean of one direction at some positions would
// mix the reversal into the table there.
CompensationResult takePoints(const t_kivscandaten& channel, Measured& m) {
    if (!channel.active) return failure(CompensationError::ChannelNotMeasured);
    const int positions = channel.Count(t_kivscandaten::CountKind::Positions);
    if (positions < 3) return failure(CompensationError::TooFewPositions);
    m.bidirectional = channel.bidirectional;
    const MeasuredValue* mean = channel.ResultColumn(R::SystematicDeviation);
    const MeasuredValue* up = channel.ResultColumn(R::MeanPositive);
    const MeasuredValue* down = channel.ResultColumn(R::MeanNegative);
    for (int p = 0; p < positions; ++p)
        if (!mean[p].IsValid() || !up[p].IsValid() || (m.bidirectional && !down[p].IsValid()))
            return failure(CompensationError::PositionNotMeasured, p + 1);

    const double zero = mean[0].Value();
    const int cycles = channel.Count(t_kivscandaten::CountKind::Cycles);
    const int directions = m.bidirectional ? 2 : 1;
    const auto takeable = [](double deviation) {
        return std::isfinite(deviation) && std::fabs(deviation) < kMaximumCompensationArcSeconds;
    };
    for (int p = 0; p < positions; ++p) {
        Point point;
        point.nominal = channel.NominalPosition(p + 1);
        point.mean = mean[p].Value() - zero;
        point.positive = up[p].Value() - zero;
        point.negative = m.bidirectional ? down[p].Value() - zero : point.positive;
        // A value no controller takes is refused whole, before a single number is written.
        if (!std::isfinite(point.nominal) ||
            std::fabs(point.nominal) > kMaximumCompensationNominal || !takeable(point.mean) ||
            !takeable(point.positive) || !takeable(point.negative) ||
            !takeable(point.negative - point.positive))
            return failure(CompensationError::ValueOutOfRange, p + 1);
        m.points.push_back(point);
        m.reversalMean += std::fabs(point.positive - point.negative) / positions;
        m.backlash += (point.negative - point.positive) / positions;
        for (int k = 1; k <= cycles; ++k)
            for (int d = 0; d < directions; ++d)
                if (!channel.CycleColumn(k, d)[p].IsValid()) ++m.missingReadings;
    }
    return {};
}

// A full turn in equal steps: grid point k (0 … count − 1) lies at k × step and is measured
// by position slot[k]. A last position one turn after the first closes the circle; it is not a
// point of the grid, whose point at 360° repeats the one at 0°.
struct Turn {
    int count = 0;
    double step = 0.0;
    std::vector<int> slot;
    int closing = -1; // index of the closing position, if any
};

double angleInTurn(double degrees) {
    const double a = std::fmod(degrees, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

bool fullTurn(const std::vector<Point>& points, Turn& turn) {
    int count = static_cast<int>(points.size());
    if (count >= 2 &&
        std::fabs(std::fabs(points.back().nominal - points.front().nominal) - 360.0) < kSameAngle) {
        turn.closing = count - 1;
        --count;
    }
    if (count < 3) return false;
    turn.count = count;
    turn.step = 360.0 / count;
    turn.slot.assign(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        const double a = angleInTurn(points[static_cast<size_t>(i)].nominal);
        long k = std::lround(a / turn.step);
        if (std::fabs(a - static_cast<double>(k) * turn.step) > kSameAngle) return false;
        if (k == count) k = 0;
        int& s = turn.slot[static_cast<size_t>(k)];
        if (s >= 0) return false;
        s = i;
    }
    return true;
}

// Text of a number with a fixed count of decimals, whatever the locale; no "-0". False (and
// no text) for a number that does not fit the buffer: every caller checks.
bool toFixed(double value, int decimals, std::string& text) {
    const double unit = std::pow(10.0, -decimals);
    if (std::fabs(value) < unit / 2.0) value = 0.0;
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc() || !std::isfinite(value)) return false;
    text.assign(buffer, end);
    return true;
}

// A nominal position as short as it reads back: 10 for 10°, 51.428571 for 360/7.
bool toAngle(double degrees, std::string& text) {
    if (!toFixed(degrees, kDegreeDecimals, text)) return false;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    return true;
}

// A number exactly as it reads back: a step of 360°/7 written with a few decimals would not
// add up to a turn in the controller.
bool toExact(double value, std::string& text) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc() || !std::isfinite(value)) return false;
    text.assign(buffer, end);
    return true;
}

// For the error texts, which must say something even about a position that cannot be written.
std::string angleText(double degrees) {
    std::string text;
    return toAngle(degrees, text) ? text : std::string("?");
}

// Comment lines reach a controller's parser: printable ASCII only.
std::string plainText(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

bool validAxisName(const std::string& axis) {
    if (axis.empty() || axis.size() > 32) return false;
    if (!std::isalpha(static_cast<unsigned char>(axis[0])) && axis[0] != '_') return false;
    return std::all_of(axis.begin(), axis.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

const char* formatTitle(CompensationFormat format) {
    switch (format) {
    case CompensationFormat::Siemens:
        return "Siemens measuring-system error compensation";
    case CompensationFormat::LinuxCnc:
        return "LinuxCNC joint compensation file (type 1)";
    case CompensationFormat::Beckhoff:
        return "Beckhoff TwinCAT CNC leadscrew error compensation list (kw.ssfk)";
    case CompensationFormat::Heidenhain:
        return "HEIDENHAIN nonlinear axis-error compensation table (*.COM)";
    case CompensationFormat::Fanuc:
        return "FANUC stored pitch error compensation";
    default:
        return "deviation table";
    }
}

const char* signText(CompensationSign sign) {
    return sign == CompensationSign::Deviation ? "the deviation (actual - target)"
                                               : "the correction (target - actual)";
}

// Everything a writer needs.
struct Job {
    const CompensationRequest& request;
    const Measured& measured;
    CompensationSign sign;
    double factor; // +1 for the deviation, −1 for the correction
    CompensationResult& result;
    bool failed = false; // a number could not be written: the table is refused

    bool both() const { return request.direction == CompensationDirection::Both; }
    // The value a table holds for a point, in degrees.
    double degrees(const Point& p, Column c) const {
        return factor * deviationOf(p, c) / kArcSecondsPerDegree;
    }
    void note(std::string line) { result.notes.push_back(std::move(line)); }

    // Checked conversions: a failure leaves a mark that refuses the whole table.
    std::string fixed(double value, int decimals) {
        std::string text;
        failed = failed || !toFixed(value, decimals, text);
        return text;
    }
    std::string angle(double degrees) {
        std::string text;
        failed = failed || !toAngle(degrees, text);
        return text;
    }
    std::string exact(double value) {
        std::string text;
        failed = failed || !toExact(value, text);
        return text;
    }
    // A whole number of `unit`s, when the format's 32-bit entries hold it; otherwise the table
    // is refused at `position` (1-based; 0 for a parameter).
    long long units(double value, double unit, int position) {
        const double n = value / unit;
        if (!std::isfinite(n) || std::fabs(n) > kLargestEntry) {
            if (result.error == CompensationError::None) {
                result.error = CompensationError::TableOutOfRange;
                result.position = position;
                result.limit = INT32_MAX;
            }
            return 0;
        }
        return std::llround(n);
    }
    bool refused() const { return failed || result.error != CompensationError::None; }
};

std::string directionText(const Job& job) {
    if (!job.measured.bidirectional) return "one direction";
    return job.both() ? "one table per direction" : "mean of both directions";
}

// The lines every table starts its notes with: what was measured, what the values are, where
// the zero point lies.
void commonNotes(Job& job, int points, const std::string& spacing) {
    const CompensationRequest& r = job.request;
    std::string title = std::string("kiv: ") + formatTitle(r.format);
    if (!r.axis.empty()) title += ", axis " + r.axis;
    job.note(title);
    job.note("from " + plainText(r.source) + ", channel " + r.channelName + ", " +
             directionText(job) + ", " + std::to_string(points) + " points" + spacing);
    job.note("zero point: position 1 (" + job.angle(job.measured.points.front().nominal) +
             " deg); every value is relative to the mean reading there");
}

void signNotes(Job& job, const std::string& values, const std::string& documented) {
    job.note("values: " + std::string(signText(job.sign)) + ", " + values);
    job.note(documented);
    if (job.sign != DefaultCompensationSign(job.request.format))
        job.note(std::string("WARNING: the sign asked for is not the documented one; this table "
                             "holds ") +
                 signText(job.sign) + " against the convention above");
}

void closingNote(Job& job, const Turn& turn) {
    if (turn.closing < 0) return;
    job.note("position " + std::to_string(turn.closing + 1) + " (" +
             job.angle(job.measured.points[static_cast<size_t>(turn.closing)].nominal) +
             " deg) closes the turn; the table repeats its first point there instead");
}

// The backlash a controller takes beside a table of the mean: the mean of x̄↓ − x̄↑, positive
// when the axis falls short after each reversal (the usual lost motion). Tables per direction
// hold the reversal themselves.
void backlashNote(Job& job) {
    const Measured& m = job.measured;
    CompensationBacklash& b = job.result.backlash;
    b.measured = m.bidirectional;
    b.mean = m.reversalMean;
    b.toEnter = m.backlash;
    if (!m.bidirectional) {
        b.text = "backlash: not measured (one direction only)";
    } else if (job.both()) {
        b.text = "backlash: mean reversal " + job.fixed(b.mean, 3) +
                 " arcsec, held in the tables per direction: leave the controller's backlash "
                 "compensation at 0";
    } else {
        const double deg = b.toEnter / kArcSecondsPerDegree;
        std::string value = job.fixed(deg, kDegreeDecimals) + " deg";
        switch (job.request.format) {
        case CompensationFormat::Siemens:
            b.parameter = "MD32450 $MA_BACKLASH[0]";
            break;
        case CompensationFormat::LinuxCnc:
            b.parameter = "[JOINT_n]BACKLASH";
            break;
        case CompensationFormat::Beckhoff:
            b.parameter = "getriebe[i].lose (P-AXIS-00103), switched on by "
                          "lr_param.anwahl_losekomp (P-AXIS-00021)";
            value = std::to_string(job.units(deg, kBeckhoffUnit, 0)) + " x 0.0001 deg";
            break;
        case CompensationFormat::Fanuc:
            b.parameter = "parameter 1851 (not confirmed)";
            value =
                std::to_string(job.units(deg, job.request.detectionUnit, 0)) + " detection units";
            break;
        case CompensationFormat::Heidenhain:
            b.parameter = "MP710.x (TNC 4xx, iTNC 530) or backLash (newer controls)";
            break;
        default:
            break;
        }
        b.text = "backlash: mean reversal " + job.fixed(b.mean, 3) + " arcsec; enter " +
                 job.fixed(b.toEnter, 3) + " arcsec = " + value +
                 (b.parameter.empty() ? std::string(" as the controller's backlash")
                                      : " as " + b.parameter) +
                 " (positive: the axis falls short after a reversal; check the sign on the "
                 "machine)";
    }
    job.note(b.text);
}

void finalNotes(Job& job) {
    backlashNote(job);
    if (job.measured.missingReadings > 0)
        job.note("note: " + std::to_string(job.measured.missingReadings) +
                 " readings were not taken; the means there rest on fewer cycles");
    job.note("measure again after loading the table to check the compensation, and compare "
             "both measurements with kiv compare");
}

std::string commented(const std::vector<std::string>& notes, const char* prefix) {
    std::string text;
    for (const std::string& n : notes)
        text += prefix + n + "\n";
    return text;
}

const Point& gridPoint(const Job& job, const Turn& turn, int k) {
    return job.measured.points[static_cast<size_t>(turn.slot[static_cast<size_t>(k % turn.count)])];
}

void writeCsv(Job& job) {
    const std::vector<Point>& points = job.measured.points;
    job.result.points = static_cast<int>(points.size());
    commonNotes(job, job.result.points, "");
    job.note("columns: deviation = actual - target in arc seconds and degrees; correction = "
             "-deviation");
    finalNotes(job);

    const bool bi = job.measured.bidirectional;
    std::string text = "position_deg,deviation_mean_arcsec,deviation_positive_arcsec,"
                       "deviation_negative_arcsec,deviation_mean_deg,deviation_positive_deg,"
                       "deviation_negative_deg";
    text += job.both() ? ",correction_positive_arcsec,correction_negative_arcsec,"
                         "correction_positive_deg,correction_negative_deg\n"
                       : ",correction_arcsec,correction_deg\n";
    const auto seconds = [&](double v) { return "," + job.fixed(v, 3); };
    const auto degrees = [&](double v) { return "," + job.fixed(v / kArcSecondsPerDegree, 8); };
    for (const Point& p : points) {
        text += job.angle(p.nominal);
        text += seconds(p.mean) + seconds(p.positive) + (bi ? seconds(p.negative) : ",");
        text += degrees(p.mean) + degrees(p.positive) + (bi ? degrees(p.negative) : ",");
        if (job.both())
            text += seconds(-p.positive) + seconds(-p.negative) + degrees(-p.positive) +
                    degrees(-p.negative);
        else
            text += seconds(-p.mean) + degrees(-p.mean);
        text += "\n";
    }
    job.result.text = std::move(text);
}

void writeSiemens(Job& job, const Turn& turn) {
    const std::string& axis = job.request.axis;
    job.result.points = turn.count + 1;
    commonNotes(job, turn.count + 1, " of " + job.angle(turn.step) + " deg from 0 to 360 deg");
    signNotes(job, "in degrees",
              "the controller moves the axis in the negative direction for a positive value, so "
              "it takes the deviation as measured (confidence medium: check the sign on the "
              "machine)");
    closingNote(job, turn);
    finalNotes(job);

    std::string text = "%_N_AX_EEC_INI\nCHANDATA(1)\n" + commented(job.result.notes, "; ");
    for (int k = 0; k <= turn.count; ++k)
        text += "$AA_ENC_COMP[0," + std::to_string(k) + "," + axis + "]=" +
                job.fixed(job.degrees(gridPoint(job, turn, k), Column::Mean), kDegreeDecimals) +
                "\n";
    text += "$AA_ENC_COMP_STEP[0," + axis + "]=" + job.exact(turn.step) + "\n";
    text += "$AA_ENC_COMP_MIN[0," + axis + "]=0\n";
    text += "$AA_ENC_COMP_MAX[0," + axis + "]=360\n";
    text += "$AA_ENC_COMP_IS_MODULO[0," + axis + "]=1\n";
    text += "M17\n";
    job.result.text = std::move(text);
}

// Lines "nominal forward reverse"; the parser takes no other line, so the notes stay in the
// command's output only.
void writeLinuxCnc(Job& job, const Turn* turn) {
    struct Line {
        double nominal;
        const Point* point;
    };
    std::vector<Line> lines;
    const std::vector<Point>& points = job.measured.points;
    if (turn) {
        for (int k = 0; k <= turn->count; ++k)
            lines.push_back({k * turn->step, &gridPoint(job, *turn, k)});
    } else {
        for (const Point& p : points)
            lines.push_back({p.nominal, &p});
        std::stable_sort(lines.begin(), lines.end(),
                         [](const Line& a, const Line& b) { return a.nominal < b.nominal; });
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].nominal - lines[i - 1].nominal < kSameAngle) {
                const auto later = std::max(lines[i].point, lines[i - 1].point);
                job.result = failure(CompensationError::RepeatedPosition,
                                     static_cast<int>(later - points.data()) + 1);
                return;
            }
    }
    if (static_cast<int>(lines.size()) > kLinuxCncMaximumLines) {
        job.result = failure(CompensationError::TooManyPoints);
        job.result.limit = kLinuxCncMaximumLines;
        return;
    }
    job.result.points = static_cast<int>(lines.size());
    commonNotes(job, job.result.points, "");
    job.note("columns: nominal, forward, reverse in degrees, ascending");
    signNotes(job, "in degrees",
              "compensation type 1 adds the value to the commanded position, so it takes the "
              "correction");
    if (turn) {
        closingNote(job, *turn);
        job.note("the table covers one turn, 0 to 360 deg, and does not wrap: joint positions "
                 "outside it are not compensated");
    } else {
        job.note("the table covers " + job.angle(lines.front().nominal) + " to " +
                 job.angle(lines.back().nominal) +
                 " deg only: joint positions outside it are not compensated");
    }
    finalNotes(job);

    const Column forward = job.both() ? Column::Positive : Column::Mean;
    const Column reverse = job.both() ? Column::Negative : Column::Mean;
    std::string text;
    for (const Line& l : lines)
        text += job.angle(l.nominal) + " " +
                job.fixed(job.degrees(*l.point, forward), kDegreeDecimals) + " " +
                job.fixed(job.degrees(*l.point, reverse), kDegreeDecimals) + "\n";
    job.result.text = std::move(text);
}

// A complete leadscrew error compensation list (kw.ssfk.*) for a modulo axis: the list's own
// parameters, then the interpolation points (when the step is no whole number of units), the
// values of the positive and of the negative direction. 0° … 360°, the last entry the first
// again, as a modulo list must have it.
void writeBeckhoff(Job& job, const Turn& turn) {
    const CompensationRequest& r = job.request;
    const int entries = turn.count + 1;
    if (entries > kBeckhoffMaximumEntries) {
        job.result = failure(CompensationError::TooManyPoints);
        job.result.limit = kBeckhoffMaximumEntries;
        return;
    }
    const double stepUnits = turn.step / kBeckhoffUnit;
    const bool equidistant = std::fabs(stepUnits - std::round(stepUnits)) < 1e-6;
    job.result.points = entries;
    commonNotes(job, entries, " of " + job.angle(turn.step) + " deg from 0 to 360 deg");
    signNotes(job,
              "in units of 0.0001 deg (kw.ssfk.unit 1, the controller's unit of rotary "
              "positions)",
              "the list takes measured - programmed position (its documentation's worked "
              "example; confidence high)");
    job.note(equidistant ? "interpolation points every " + job.angle(turn.step) +
                               " deg (kw.ssfk.interval) from 0 (kw.ssfk.kw_startpos)"
                         : "the step " + job.angle(turn.step) +
                               " deg is no whole number of 0.0001 deg: each entry names its "
                               "point (kw.ssfk.interval 0, kw.ssfk.table[i].setpoint)");
    job.note(std::string("kw.ssfk.modulo 1: entry ") + std::to_string(turn.count) +
             " (360 deg) repeats entry 0; " +
             (job.both() ? "kw.ssfk.bilateral 1: .pos for the positive, .neg for the negative "
                           "direction"
                         : "kw.ssfk.bilateral 0: one table for both directions"));
    job.note("switch the compensation on with lr_param.ssfk 1 (P-AXIS-00175) in the axis "
             "parameter list");
    if (r.axisNumber <= 0)
        job.note("WARNING: no kopf.achs_nr written: give the axis's logical number with "
                 "--axis-number, or let the TwinCAT System Manager configure the list");
    closingNote(job, turn);
    finalNotes(job);

    const Column pos = job.both() ? Column::Positive : Column::Mean;
    const Column neg = job.both() ? Column::Negative : Column::Mean;
    std::string table;
    const auto entry = [](int k, const char* element) {
        return "kw.ssfk.table[" + std::to_string(k) + "]." + element + " ";
    };
    if (!equidistant)
        for (int k = 0; k <= turn.count; ++k)
            table += entry(k, "setpoint") +
                     std::to_string(job.units(k * turn.step, kBeckhoffUnit, 0)) + "\n";
    for (const auto& [element, column] : {std::pair{"pos", pos}, std::pair{"neg", neg}})
        for (int k = 0; k <= turn.count; ++k) {
            const Point& p = gridPoint(job, turn, k);
            const int position = turn.slot[static_cast<size_t>(k % turn.count)] + 1;
            table += entry(k, element) +
                     std::to_string(job.units(job.degrees(p, column), kBeckhoffUnit, position)) +
                     "\n";
        }

    std::string text = commented(job.result.notes, "# ");
    if (r.axisNumber > 0) text += "kopf.achs_nr " + std::to_string(r.axisNumber) + "\n";
    if (!r.axis.empty()) text += "kopf.log_achs_name " + r.axis + "\n";
    text += "kw.ssfk.unit 1\n";
    text += "kw.ssfk.interval " +
            std::to_string(equidistant ? job.units(turn.step, kBeckhoffUnit, 0) : 0) + "\n";
    text += "kw.ssfk.kw_startpos 0\n";
    text += "kw.ssfk.kw_nr_max " + std::to_string(entries) + "\n";
    text += std::string("kw.ssfk.bilateral ") + (job.both() ? "1" : "0") + "\n";
    text += "kw.ssfk.modulo 1\n";
    job.result.text = std::move(text) + table;
}

// Increments per interval. The correction the controller builds up by point k is the sum of the
// increments up to k; each increment is taken as the difference of the rounded running values,
// so a point never strays more than half a unit and the increments of a turn sum to exactly 0.
void writeFanuc(Job& job, const Turn& turn) {
    const CompensationRequest& r = job.request;
    const double unit = r.detectionUnit * r.magnification;
    // The parameters are whole detection units too.
    const double intervalUnits = turn.step / r.detectionUnit;
    (void)job.units(360.0, r.detectionUnit, 0);
    std::vector<long long> running(static_cast<size_t>(turn.count + 1));
    for (int k = 0; k <= turn.count; ++k)
        running[static_cast<size_t>(k)] =
            job.units(job.degrees(gridPoint(job, turn, k), Column::Mean), unit,
                      turn.slot[static_cast<size_t>(k % turn.count)] + 1);
    if (job.refused()) return;
    std::vector<long long> increment(static_cast<size_t>(turn.count + 1));
    for (int k = 1; k <= turn.count; ++k)
        increment[static_cast<size_t>(k)] =
            running[static_cast<size_t>(k)] - running[static_cast<size_t>(k - 1)];
    increment[0] = increment[static_cast<size_t>(turn.count)];

    const bool wholeInterval =
        std::fabs(intervalUnits - std::round(intervalUnits)) < 1e-6 * std::max(1.0, intervalUnits);
    job.result.points = turn.count + 1;
    commonNotes(job, turn.count + 1, " of " + job.angle(turn.step) + " deg over one turn");
    signNotes(job,
              "as increments per interval in units of detection unit x magnification (" +
                  job.angle(r.detectionUnit) + " deg x " + std::to_string(r.magnification) + ")",
              "the sign convention was not confirmed in the controller's documentation");
    job.note("parameters: compensation interval " + job.angle(turn.step) + " deg (" +
             job.angle(intervalUnits) + " detection units), travel per rotation 360 deg (" +
             job.angle(360.0 / r.detectionUnit) + " detection units), reference point number " +
             std::to_string(r.referencePoint) + ", magnification " +
             std::to_string(r.magnification));
    if (!wholeInterval) job.note("WARNING: the interval is not a whole number of detection units");
    job.note("point " + std::to_string(r.referencePoint) + "+k holds the change from (k-1) x " +
             job.angle(turn.step) + " deg to k x " + job.angle(turn.step) +
             " deg; the reference point repeats the last point; the values of a turn sum to 0");
    job.note("CHECK ON THE MACHINE: the sign convention and the point numbering were not "
             "confirmed; compare a few points with the measurement before production");
    closingNote(job, turn);
    finalNotes(job);

    std::string text = commented(job.result.notes, "# ") + "point value\n";
    for (int k = 0; k <= turn.count; ++k)
        text += std::to_string(r.referencePoint + k) + " " +
                std::to_string(increment[static_cast<size_t>(k)]) + "\n";
    job.result.text = std::move(text);
}

// The compensation-value table (*.COM) of the nonlinear axis-error compensation: compensation
// points in AXISPOS (from the machine datum), the values in the column named after the axis,
// the values of the negative direction in BACKLASH. A rotary axis takes points 0 … 360°. Its
// tables have no comment lines: the notes stay in the command's output.
void writeHeidenhain(Job& job, const Turn& turn) {
    const std::string& axis = job.request.axis;
    job.result.points = turn.count + 1;
    commonNotes(job, turn.count + 1, " of " + job.angle(turn.step) + " deg from 0 to 360 deg");
    signNotes(job, "in degrees",
              "the table takes the axis error as measured (actual - nominal), as the controller's "
              "manuals plot it (confidence low: check the sign on the machine)");
    job.note(
        "columns: NR, AXISPOS (compensation point, degrees from the machine datum), " + axis +
        " (the values), BACKLASH (" +
        (job.both() ? std::string("the values of the negative direction") : "empty: one table") +
        "); AXISPOS 360 repeats 0");
    job.note("enter the table in the axis's column of the assignment table (*.CMA, e.g. "
             "config.cma) and mark its line active; position 1 of the measurement must be the "
             "machine datum of the axis");
    job.note("CHECK ON THE MACHINE: the table frame (BEGIN line, column widths, [END]) follows "
             "the controller's table files; open it in the control's table editor and compare a "
             "few points with the measurement");
    if (turn.count + 1 > 256)
        job.note("WARNING: older controls take at most 256 compensation points per table");
    closingNote(job, turn);
    finalNotes(job);

    constexpr int kNr = 6, kValue = 16;
    const auto cell = [](std::string text, int width) {
        if (static_cast<int>(text.size()) < width) text.resize(static_cast<size_t>(width), ' ');
        return text + " ";
    };
    std::string text = "BEGIN " + axis + ".COM MM\n";
    text += cell("NR", kNr) + cell("AXISPOS", kValue) + cell(axis, kValue) + "BACKLASH\n";
    const Column values = job.both() ? Column::Positive : Column::Mean;
    for (int k = 0; k <= turn.count; ++k) {
        const Point& p = gridPoint(job, turn, k);
        std::string line = cell(std::to_string(k), kNr) +
                           cell(job.fixed(k * turn.step, 4), kValue) +
                           cell(job.fixed(job.degrees(p, values), kDegreeDecimals), kValue);
        if (job.both()) line += job.fixed(job.degrees(p, Column::Negative), kDegreeDecimals);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    text += "[END]\n";
    job.result.text = std::move(text);
}

// Nothing but printable text, line ends and tabs leaves the writer.
bool printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t';
    });
}

bool needsFullTurn(CompensationFormat format) {
    return format == CompensationFormat::Siemens || format == CompensationFormat::Beckhoff ||
           format == CompensationFormat::Fanuc || format == CompensationFormat::Heidenhain;
}

bool takesTablePerDirection(CompensationFormat format) {
    return format == CompensationFormat::Csv || format == CompensationFormat::LinuxCnc ||
           format == CompensationFormat::Beckhoff || format == CompensationFormat::Heidenhain;
}

bool namesAxisInTable(CompensationFormat format) {
    return format == CompensationFormat::Siemens || format == CompensationFormat::Heidenhain;
}

} // namespace

CompensationSign DefaultCompensationSign(CompensationFormat format) {
    switch (format) {
    case CompensationFormat::LinuxCnc:
    case CompensationFormat::Fanuc:
        return CompensationSign::Correction;
    default:
        return CompensationSign::Deviation;
    }
}

bool ParseCompensationFormat(const std::string& name, CompensationFormat& format) {
    static const struct {
        const char* name;
        CompensationFormat format;
    } kNames[] = {
        {"csv", CompensationFormat::Csv},           {"siemens", CompensationFormat::Siemens},
        {"linuxcnc", CompensationFormat::LinuxCnc}, {"beckhoff", CompensationFormat::Beckhoff},
        {"fanuc", CompensationFormat::Fanuc},       {"heidenhain", CompensationFormat::Heidenhain}};
    for (const auto& n : kNames)
        if (name == n.name) {
            format = n.format;
            return true;
        }
    return false;
}

CompensationResult MakeCompensationTable(const t_kivscandaten& channel,
                                         const CompensationRequest& request) {
    if (namesAxisInTable(request.format) && request.axis.empty())
        return failure(CompensationError::MissingAxisName);
    if (!request.axis.empty() && !validAxisName(request.axis))
        return failure(CompensationError::InvalidAxisName);
    if (request.format == CompensationFormat::Fanuc &&
        (!(request.detectionUnit > 0.0 && request.detectionUnit <= 1.0) ||
         request.magnification < 1 || request.magnification > kMaximumCompensationMagnification ||
         request.referencePoint < 0))
        return failure(CompensationError::InvalidParameter);
    if (request.axisNumber < 0 || request.axisNumber > kMaximumCompensationAxisNumber)
        return failure(CompensationError::InvalidParameter);
    if (request.direction == CompensationDirection::Both && !takesTablePerDirection(request.format))
        return failure(CompensationError::OneTableFormat);

    Measured measured;
    if (CompensationResult r = takePoints(channel, measured); !r.ok()) return r;
    if (request.direction == CompensationDirection::Both && !measured.bidirectional)
        return failure(CompensationError::OneDirectionOnly);
    Turn turn;
    const bool isTurn = fullTurn(measured.points, turn);
    if (needsFullTurn(request.format) && !isTurn) return failure(CompensationError::NotAFullTurn);

    CompensationResult result;
    const CompensationSign sign =
        request.signGiven ? request.sign : DefaultCompensationSign(request.format);
    Job job{request, measured, sign, sign == CompensationSign::Deviation ? 1.0 : -1.0,
            result,  false};
    switch (request.format) {
    case CompensationFormat::Siemens:
        writeSiemens(job, turn);
        break;
    case CompensationFormat::LinuxCnc:
        writeLinuxCnc(job, isTurn ? &turn : nullptr);
        break;
    case CompensationFormat::Beckhoff:
        writeBeckhoff(job, turn);
        break;
    case CompensationFormat::Fanuc:
        writeFanuc(job, turn);
        break;
    case CompensationFormat::Heidenhain:
        writeHeidenhain(job, turn);
        break;
    default:
        writeCsv(job);
    }
    // A table is written whole or not at all: a number that could not be written, an entry
    // outside the format, or anything but plain text refuses it.
    if (result.ok() && (job.failed || !printable(result.text) ||
                        !std::all_of(result.notes.begin(), result.notes.end(), printable)))
        return failure(CompensationError::NumberNotWritten);
    if (!result.ok()) {
        result.text.clear();
        result.notes.clear();
    }
    return result;
}

std::string CompensationErrorText(const CompensationResult& result, const t_kivscandaten& channel) {
    const auto where = [&](int position) {
        return "position " + std::to_string(position) + " (" +
               angleText(channel.NominalPosition(position)) + " deg)";
    };
    switch (result.error) {
    case CompensationError::None:
        return {};
    case CompensationError::ChannelNotMeasured:
        return "the channel holds no measurement";
    case CompensationError::TooFewPositions:
        return "a table needs at least 3 positions; the measurement has " +
               std::to_string(channel.Count(t_kivscandaten::CountKind::Positions));
    case CompensationError::PositionNotMeasured:
        return where(result.position) + " lacks readings" +
               (channel.bidirectional ? " in one direction or both" : "") +
               "; a table needs every position measured";
    case CompensationError::OneDirectionOnly:
        return "the measurement has one direction only; a table per direction needs both";
    case CompensationError::NotAFullTurn:
        return "the positions are not equally spaced over a full turn (360 deg / number of "
               "positions, one of them at 0 deg), which this format needs";
    case CompensationError::RepeatedPosition:
        return where(result.position) + " repeats an earlier nominal position";
    case CompensationError::TooManyPoints:
        return "the format takes at most " + std::to_string(result.limit) + " points";
    case CompensationError::OneTableFormat:
        return "this format takes one table for both directions: use --direction mean";
    case CompensationError::MissingAxisName:
        return "this format names the machine axis the table belongs to: give it with --axis";
    case CompensationError::InvalidAxisName:
        return "the axis name must be letters, digits and underscores, starting with a letter";
    case CompensationError::InvalidParameter:
        return "the detection unit must lie in (0, 1] deg, the magnification in 1 to " +
               std::to_string(kMaximumCompensationMagnification) +
               ", the reference point must not be negative and the axis number must lie in 1 "
               "to " +
               std::to_string(kMaximumCompensationAxisNumber);
    case CompensationError::ValueOutOfRange:
        return where(result.position) +
               " holds a value no controller takes (a nominal position beyond " +
               angleText(kMaximumCompensationNominal) + " deg, a deviation of " +
               angleText(kMaximumCompensationArcSeconds) + " arcsec or more, or no number at all)";
    case CompensationError::TableOutOfRange:
        return (result.position > 0 ? where(result.position) + " gives an entry"
                                    : std::string("a parameter of the table is")) +
               " beyond the largest number the format holds (" + std::to_string(result.limit) +
               " units): check the units given";
    case CompensationError::NumberNotWritten:
        return "a number of the table could not be written";
    }
    return {};
}
