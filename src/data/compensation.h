#pragma once
#include <string>
#include <vector>

class t_kivscandaten;

// Compensation tables: the measured deviations of one channel written as the table a machine
// controller loads, so that nobody transcribes figures by hand. A table with the wrong sign or
// with its points shifted by one doubles the error instead of removing it, so every table says
// what its numbers are, and a measurement that cannot give a sound table is refused whole.
//
// Conventions of every format:
// - the deviation is actual − target (the sign test makes a positive rotation read positive);
//   the correction is −deviation;
// - position 1 is the zero point: every value is taken relative to the mean of both directions
//   there, so that the mean table is 0 at position 1 and a table per direction keeps the
//   reversal between the directions;
// - angles in degrees, except for FANUC (detection units) and TwinCAT (units of 0.0001°).

enum class CompensationFormat { Csv, Siemens, LinuxCnc, Beckhoff, Fanuc, Heidenhain };
// The mean of both directions (result 109) or one table per direction (results 101 and 102).
enum class CompensationDirection { Mean, Both };
// What the numbers of a table are: the deviation itself or its negative.
enum class CompensationSign { Deviation, Correction };

// Why a measurement gives no table.
enum class CompensationError {
    None,
    ChannelNotMeasured,
    TooFewPositions,
    PositionNotMeasured, // `position` names it
    OneDirectionOnly,    // both directions asked of a unidirectional measurement
    NotAFullTurn,        // the format needs equal steps over 360°
    RepeatedPosition,    // `position` repeats an earlier nominal position
    TooManyPoints,       // `limit` is the format's largest table
    OneTableFormat,      // the format takes no table per direction
    MissingAxisName,     // the format names the axis in its table
    InvalidAxisName,
    InvalidParameter, // FANUC detection unit or magnification out of range
    ValueOutOfRange,  // `position` holds a value no controller takes (or none at all)
    TableOutOfRange,  // `position` gives an entry the format cannot hold (`limit` its largest)
    NumberNotWritten, // a number could not be turned into text
};

struct CompensationRequest {
    CompensationFormat format = CompensationFormat::Csv;
    CompensationDirection direction = CompensationDirection::Mean;
    // The format's documented convention unless set (DefaultCompensationSign).
    bool signGiven = false;
    CompensationSign sign = CompensationSign::Deviation;
    std::string axis;        // the machine axis (Siemens needs one; others name it in comments)
    std::string source;      // the measured-value file, named in comment lines
    std::string channelName; // "X" or "Y"
    // FANUC: the detection unit in degrees, the magnification of the table values and the
    // number of the reference point.
    double detectionUnit = 0.001;
    int magnification = 1;
    int referencePoint = 0;
    // TwinCAT: the logical axis number of the list header (0: not written).
    int axisNumber = 0;
};

// The reversal measured between the directions, for a controller's backlash compensation.
struct CompensationBacklash {
    bool measured = false; // both directions were measured
    double mean = 0.0;     // mean reversal span |x̄↑ − x̄↓| over the positions, arc seconds
    double toEnter = 0.0; // mean of x̄↓ − x̄↑: positive when the axis falls short after a reversal
    std::string parameter; // the controller's parameter for it, where its documentation names one
    std::string text;      // one line for the operator
};

struct CompensationResult {
    CompensationError error = CompensationError::None;
    int position = 0; // the position (1-based) an error concerns
    int limit = 0;    // TooManyPoints: the format's largest table
    std::string text; // the file, when there is no error
    int points = 0;   // entries of the table (per direction)
    // What the operator must know: the sign convention of the table, the zero point, and what
    // to check on the machine. Each a line of plain text.
    std::vector<std::string> notes;
    // The backlash to enter beside a table of the mean (also one of the notes).
    CompensationBacklash backlash;

    bool ok() const { return error == CompensationError::None; }
};

// The sign the controller's documentation asks for.
CompensationSign DefaultCompensationSign(CompensationFormat format);
// The format named "csv", "siemens", "linuxcnc", "beckhoff", "fanuc" or "heidenhain"; false
// otherwise.
bool ParseCompensationFormat(const std::string& name, CompensationFormat& format);
// The largest FANUC magnification accepted.
constexpr int kMaximumCompensationMagnification = 100;
// Values no controller takes: a compensation of a degree or more is a fault of the measurement
// (or of a file), not an error of the axis, and nominal positions beyond a thousand turns are
// no rotary axis's.
constexpr double kMaximumCompensationArcSeconds = 3600.0;
constexpr double kMaximumCompensationNominal = 360000.0;
// The largest TwinCAT logical axis number.
constexpr int kMaximumCompensationAxisNumber = 65534;

// The table of `channel` as `request` asks for it, or the reason why there is none.
CompensationResult MakeCompensationTable(const t_kivscandaten& channel,
                                         const CompensationRequest& request);

// A sentence for the operator saying why there is no table.
std::string CompensationErrorText(const CompensationResult& result, const t_kivscandaten& channel);
