#pragma once
#include "values/matrix.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class t_2dgrafikobject;
class t_global2dgrafikparameter;
class t_grafikgroup;
class t_kivvorlage;
class t_messwertreihe;
class t_mwarraygraph;

// The scalar characteristics of one channel, all in seconds of arc.
struct ChannelScalars {
    double ReversalMin = 0, ReversalMax = 0, ReversalMean = 0;
    double SignedReversalMin = 0, SignedReversalMax = 0, SignedReversalMean = 0;
    double ScatterMin = 0, ScatterMax = 0, ScatterMean = 0;
    double RepeatPosMax = 0, RepeatPosMean = 0;
    double RepeatNegMax = 0, RepeatNegMean = 0;
    double RepeatMean = 0;
    double DeviationRange = 0;
    double Uncertainty = 0;
    double Accuracy = 0;
    double SystematicError = 0;
    double MeanDeviationRange = 0;
};

// Where a reading of the measuring sequence belongs.
struct StepPlace {
    int cycle = 0;     // 1-based
    int position = 0;  // 1-based
    int direction = 0; // 0 positive, 1 negative
};

// One channel (X or Y) of a rotary-table measurement: the raw readings of every position,
// cycle and direction, and the per-position results of the evaluation.
//
// Raw matrix: column 0 the nominal positions (degrees), 1 to 3 reserved, 2k + 2 and 2k + 3
// cycle k in the positive and negative direction; one row per position. Result matrix: column
// 0 the nominal positions, result number r (101 … 132) in column r − 100.
class t_kivscandaten {
public:
    enum Standard { VDI3441 = 1, VDI2617 = 2, ISO230_2 = 3 };
    // What Count counts.
    struct CountKind {
        enum : int {
            Positions = 1,
            Cycles = 2,
            Readings = 3,            // of a whole measurement: positions × cycles × directions
            ReadingsPerPosition = 4, // cycles × directions
        };
    };
    // The channel's integer parameters in its series of the measured-value file.
    struct SeriesParameter {
        enum : int { Active = 1, Bidirectional = 2, Procedure = 3 };
    };
    // The numbers that stand for the groups of the cycle series of each direction where
    // results and groups share a table (chart names, styles).
    struct GroupNumber {
        enum : int { Positive = 1, Negative = 2 };
    };
    enum Result {
        MeanPositive = 101,
        MeanNegative = 102,
        MeanAll = 103,
        DeviationPositive = 104,
        DeviationNegative = 105,
        DeviationMean = 106,
        ReversalSpan = 107,
        PositionScatter = 108,
        SystematicDeviation = 109,
        ReversalBandHigh = 110,
        ReversalBandLow = 111,
        ScatterBandHigh = 112,
        ScatterBandLow = 113,
        SignedReversal = 115,
        RepeatabilityPositive = 117,
        RepeatabilityNegative = 118,
        RepeatabilityBidirectional = 119,
        PositiveHigh = 121,
        PositiveLow = 122,
        NegativeHigh = 123,
        NegativeLow = 124,
        FirstResult = 101,
        LastResult = 132,
    };

    t_kivscandaten();
    virtual ~t_kivscandaten();
    t_kivscandaten(const t_kivscandaten&) = delete;
    t_kivscandaten& operator=(const t_kivscandaten&) = delete;

    // 0 for any other kind.
    int Count(int kind) const;
    bool HasScatter() const { return Count(CountKind::Cycles) > 1; }
    // The nominal position (degrees) of position 1 … P, -1 for the last; -1 otherwise.
    double NominalPosition(int position) const;
    // 0 … 3: raw columns; 101 … 132: result columns; nullptr otherwise.
    MeasuredValue* ResultColumn(int number);
    const MeasuredValue* ResultColumn(int number) const;
    // Raw column of a cycle (1 … C) and direction (0, 1); nullptr otherwise.
    MeasuredValue* CycleColumn(int cycle, int direction);
    const MeasuredValue* CycleColumn(int cycle, int direction) const;
    // Difference to the previous position of the same run (position 1: to the last one).
    double DifferenceValue(int cycle, int position, int direction) const;

    // Sizes the channel from the template (channel 0 X, 1 Y) and writes the nominal positions;
    // without a template only the result matrix and the cycle series follow the raw matrix.
    void Configure(const t_kivvorlage* measurementTemplate, int channelNumber);
    void WriteToTemplate(t_kivvorlage& measurementTemplate, int channelNumber) const;
    // The place of reading n (1 … Count(CountKind::Readings)); nothing when the channel is
    // inactive or n is outside.
    std::optional<StepPlace> MapIndex(int n) const;

    void Evaluate(int standard);

    // Chart series: 0 … 3 the series over the reserved raw columns, 101 … 132 the result
    // series; nullptr otherwise.
    t_mwarraygraph* ChartSeries(int number) const;
    t_mwarraygraph* CycleChartSeries(int cycle, int direction) const;
    // The group of the cycle series of a direction (0 positive, 1 negative).
    t_grafikgroup& Group(int direction) const;
    // Takes the styles of the numbered entries of a chart parameter object, and back.
    void ApplyChartStyle(const t_global2dgrafikparameter& parameters);
    void StoreChartStyle(t_global2dgrafikparameter& parameters) const;
    // Puts the series a chart shows for the standard (0: the raw data) and view into `list`.
    void SelectChartSeries(int standard, int view, std::vector<t_2dgrafikobject*>& list) const;
    // The series that count for the chart's extent: see t_kivdaten::CollectChartSeries.
    void CollectChartSeries(int standard, int view, bool all,
                            std::vector<t_2dgrafikobject*>& list) const;
    // The channel's series of the measured-value file, and back. LoadFromSeries is false
    // (the channel unchanged) when the series cannot be a channel.
    void SaveToSeries(t_messwertreihe& series) const;
    bool LoadFromSeries(const t_messwertreihe& series);
    static bool CanLoadFromSeries(const t_messwertreihe& series);

    // The chart name under which a result or group stores its style (e.g. "Grafik-PSB").
    static std::string ChartName(int number);

    bool active = false;
    bool bidirectional = false;
    int procedure = 0; // t_kivvorlage::Procedure

    t_messwertmatrix& Raw() { return *raw_; }
    const t_messwertmatrix& Raw() const { return *raw_; }
    t_messwertmatrix& Results() { return *results_; }
    const t_messwertmatrix& Results() const { return *results_; }
    const ChannelScalars& Scalars() const { return scalars_; }

private:
    // Raw columns 0 … 3: the nominal positions and the reserved values.
    static constexpr int kReservedColumns = 4;

    void resizeResults();
    void rebuildCycleSeries();

    std::unique_ptr<t_messwertmatrix> raw_;
    std::unique_ptr<t_messwertmatrix> results_;
    ChannelScalars scalars_;
    std::vector<std::unique_ptr<t_mwarraygraph>> rawSeries_; // 4 reserved, then 2 per cycle
    std::array<std::unique_ptr<t_mwarraygraph>, 32> resultSeries_;
    std::array<std::unique_ptr<t_grafikgroup>, 2> groups_;
};
