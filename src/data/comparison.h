#pragma once
#include <string>
#include <vector>

class t_kivdaten;

// Two measurements of the same axis side by side: the one before a compensation table was
// loaded and the one after. What the technician needs to know is whether the deviation went
// down, and when it did not, why: a table with the wrong sign doubles the deviation with the
// same shape, a table that never took effect leaves it as it was, a table that acts twice
// turns it into its mirror image.
//
// The curves compared are the mean deviations of both directions (result 109), each relative
// to its position 1, as the compensation tables take them. Shape and size are judged on the
// curves without their mean: the correlation of the two, and the factor by which the second is
// the first (least squares).

enum class ComparisonError {
    None,
    ChannelNotMeasured, // `which` (1 before, 2 after) lacks the channel asked for
    NoCommonChannel,    // no channel measured in both
    TooFewPositions,
    DifferentPositions,  // other count, or `position` lies elsewhere
    PositionNotMeasured, // `position` has no mean deviation in `which`
};

enum class ComparisonVerdict {
    Improved,
    Unchanged,
    Worse,
    WrongSign,        // same shape, about twice the size
    NotLoaded,        // the same deviation again
    Overcompensated,  // the mirror image, about the same size
    NothingToCompare, // the first measurement shows no deviation to speak of
};

// One characteristic value of both measurements, as `kiv evaluate` names and gives it.
struct ComparedValue {
    std::string name;
    double before = 0.0, after = 0.0;
    bool shown = true;      // false where the value needs more than one cycle in either
    bool hasChange = false; // the change in percent exists (the value before is not 0)
    double changePercent = 0.0;
};

struct MeasurementComparison {
    ComparisonError error = ComparisonError::None;
    int which = 0;    // 1 before, 2 after: the measurement an error concerns
    int position = 0; // 1-based
    int channel = 0;  // 0 X, 1 Y
    bool iso = false; // the characteristic values of ISO 230-2, else of VDI/DGQ 3441 / VDI 2617

    // Per position: nominal (degrees) and the mean deviations (arc seconds).
    std::vector<double> nominal, before, after, difference;
    double rangeBefore = 0.0, rangeAfter = 0.0; // max − min of each curve
    double correlation = 0.0;
    double factor = 0.0; // after ≈ factor × before, shapes without their mean
    double rangeChangePercent = 0.0;
    ComparisonVerdict verdict = ComparisonVerdict::Unchanged;
    std::string verdictText; // plain words for the technician
    std::vector<ComparedValue> values;

    bool ok() const { return error == ComparisonError::None; }
};

// Compares channel `channel` (0 X, 1 Y; -1 the first channel measured in both) of two
// evaluated measurements. Both must have been evaluated under the same standard; `iso` says
// which characteristic values to take.
MeasurementComparison CompareMeasurements(const t_kivdaten& before, const t_kivdaten& after,
                                          int channel, bool iso);

// Why two measurements cannot be compared, naming the files.
std::string ComparisonErrorText(const MeasurementComparison& comparison,
                                const std::string& beforeName, const std::string& afterName);

// The comparison as text (for the terminal) and as CSV: both files named, the verdict, the
// characteristic values side by side with their change, and the curves.
std::string ComparisonSummary(const MeasurementComparison& comparison,
                              const std::string& beforeName, const std::string& afterName,
                              const std::string& standardName);
std::string ComparisonCsv(const MeasurementComparison& comparison, const std::string& beforeName,
                          const std::string& afterName, const std::string& standardName);

// Numbers as the comparison writes them: arc seconds with 3 decimals, a change with its sign
// and one decimal ("-84.2 %"), "---" where there is none.
std::string ComparisonSeconds(double value);
std::string ComparisonChange(const ComparedValue& value);
