#pragma once
#include "data/kivscandaten.h"
#include "data/messwertfileobject.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class t_global2dgrafikparameter;
class t_kivvorlage;

// What a new record takes from the global settings.
struct RecordDefaults {
    // Bits 0, 2 … 9 become the record's option bits 20, 10 … 15, 18 and 19.
    std::uint32_t reportDefaults = 0;
    // Chart styles of channel X and channel Y; none keeps the series' own.
    const t_global2dgrafikparameter* chartX = nullptr;
    const t_global2dgrafikparameter* chartY = nullptr;
    // The record template of records that name none.
    std::string defaultRecordTemplate;
};

// Which text titles a record: record datum 1 … 10, or one of these.
struct RecordDataIndex {
    enum : int { SampleName = 11, Comment = 12 };
};

// What a new measurement takes from the additional record data: its name and comment, the ten
// record data texts and which of them titles the record.
struct AdditionalRecordData {
    std::string name;
    std::string comment;
    std::array<std::string, 10> data;
    int dataIndex = RecordDataIndex::SampleName;
};

// The polygon a measurement's readings were corrected by, kept in its file: which template and
// polygon, and the polygon's values as they were when the readings were taken (the polygon file
// may change afterwards), so that the correction can be undone and the set-ups of a closure
// told apart. The surface order and the surface at the first position are the template's
// (surfaceOrder, firstSurface).
struct PolygonRecord {
    std::string templateName;
    std::string polygonName;
    std::vector<double> xErrors, yErrors; // by surface 1 … N
    int Surfaces() const { return static_cast<int>(xErrors.size()); }
};

// One rotary-table measurement: its descriptive data and times, the evaluation standard and
// display options, a copy of the measurement template and the channels X and Y.
class t_kivdaten : public t_protocolfileobject {
public:
    enum Option {
        ShowX = 8,
        ShowY = 9,
        ShowText = 10,
        ShowGraphics = 11,
        ShowLegend = 12,
        ShowTable = 13,
        TableRealValues = 14,
        TableDifferences = 15,
        ShowUnit = 18,
        UnitDegrees = 19,
        SaveAsDefault = 20,
    };
    static constexpr int kRecordDataCount = 10;
    static constexpr int kHeaderSeriesNumber = 3740;
    // Channel numbers.
    struct ChannelNumber {
        enum : int { X = 0, Y = 1, FirstActive = 101 };
    };
    // What IsShown answers.
    struct ShownKind {
        enum : int {
            VdiStandard = 0, // the standard is a VDI one
            IsoStandard = 1,
            FirstChartView = 2,
            ChannelX = 8, // option bit ShowX and channel X active
            ChannelY = 9,
        };
    };
    // What SetParameter sets.
    struct ParameterKind {
        enum : int { Standard = 5, ChartView = 6 };
    };
    // What ParameterText tells.
    struct ParameterTextKind {
        enum : int { StandardName = 1 };
    };
    // The times of SetTime and TimeValue.
    struct TimeKind {
        enum : int { Start = 0, End = 1, Duration = 2 };
    };
    // The series of the measured-value file, by their place in it.
    struct FileSeries {
        enum : int { Header = 1, X = 2, Y = 3 };
    };
    // The integer parameters of the header series.
    struct HeaderParameter {
        enum : int {
            Display = 5, // chart view × 256 + standard
            Options = 6, // option bits 8 … 14
            Layout = 9,  // record layout 2 × 256 + record layout 1
        };
    };

    explicit t_kivdaten(RecordDefaults defaults = {});
    ~t_kivdaten() override;

    // A ChannelNumber; nullptr otherwise.
    t_kivscandaten* Channel(int number);
    const t_kivscandaten* Channel(int number) const;
    // The cell that takes the reading of channel 0 (X) or 1 (Y) at a place of the measurement;
    // nullptr where that channel is not measured or the place does not exist.
    MeasuredValue* ReadingCell(int channel, int cycle, int direction, int position);
    const MeasuredValue* ReadingCell(int channel, int cycle, int direction, int position) const;
    bool IsShown(int kind) const;
    // The standard (1 … 3, re-evaluates) or the chart view (0 … 5).
    void SetParameter(int kind, int value);
    std::string ParameterText(int kind) const;
    // Start or end; the duration follows.
    void SetTime(int which, double value);
    std::uint32_t OptionWord() const;
    void EvaluateAll();
    void SetRecordLayout(int layout1, int layout2);

    // The chart series of channel X (options bit 8 clear) or Y (set) that count for the
    // chart; bit 1 takes all of them ("all"), not only the first cycle and band.
    void CollectChartSeries(std::uint32_t options, std::vector<t_2dgrafikobject*>& list) const;
    // The value range of those series (bit 1 forced on); all zero without option bit 0.
    // Returns the number of values that went into it.
    struct Extent {
        double xMinimum = 0, xMaximum = 0, yMinimum = 0, yMaximum = 0;
    };
    int ChartExtent(std::uint32_t options, Extent& extent) const;

    std::unique_ptr<t_messwertdatei> BuildFile() const override;
    bool LoadFile(const t_messwertdatei& file) override;
    // The same with the standard 1 … 3 in place of the one the file stores (0: the stored one),
    // so that each channel is evaluated once, right away under that standard.
    bool LoadFile(const t_messwertdatei& file, int standard);
    // A new measurement from `measurementTemplate` also takes the data given to
    // SetAdditionalRecordData, when any.
    bool Prepare(int kind, int value, const t_kivvorlage* measurementTemplate) override;
    // The additional record data the next Prepare for a new measurement takes over.
    void SetAdditionalRecordData(const AdditionalRecordData& data) { additional_ = data; }
    void Update() override { EvaluateAll(); }

    int Standard() const { return standard_; }
    int ChartView() const { return chartView_; }
    double StartTime() const { return start_; }
    double EndTime() const { return end_; }
    double Duration() const { return duration_; }
    // Where start, end and duration live, for record entries that show them as long as the
    // record exists; nullptr for any other TimeKind.
    const double* TimeValue(int which) const;
    int RecordLayout1() const { return layout1_; }
    int RecordLayout2() const { return layout2_; }
    t_kivvorlage& Template() { return *template_; }
    const t_kivvorlage& Template() const { return *template_; }
    const RecordDefaults& Defaults() const { return defaults_; }

    std::string recordTemplateFile;
    // Known for a measurement taken with a polygon by this version; files of earlier versions
    // (and measurements without a polygon) lack it.
    std::optional<PolygonRecord> polygonRecord;
    std::array<std::string, kRecordDataCount> recordData;
    int recordDataIndex = 0; // RecordDataIndex

    // The measurement could not confirm that every reading lies in its step: the table made a
    // step more than the template has, or stopped before its last step, so the readings are
    // very likely one step off. The number of the message that said so and its text; number 0
    // for none. Kept in the file, so that the mark goes wherever the readings go.
    struct CountMark {
        int number = 0;
        std::string text;
        bool operator==(const CountMark&) const = default;
    };
    CountMark countMark;

private:
    RecordDefaults defaults_;
    std::optional<AdditionalRecordData> additional_;
    double start_ = 0, end_ = 0, duration_ = 0;
    int standard_ = t_kivscandaten::VDI3441;
    int chartView_ = 0;
    std::unique_ptr<t_kivvorlage> template_;
    std::array<std::unique_ptr<t_kivscandaten>, 2> channels_;
    int layout1_ = 40, layout2_ = 40;
};

// Opens a measured-value file into `record` as the document window does: the file read whole,
// the record prepared for showing, its file name and folder taken from `path`; evaluated once,
// under `standard` (1 … 3) or, with 0, under the one the file stores. false when the file
// cannot be read or holds no rotary-table measurement.
// `problem`, when given, receives where a damaged file went wrong (empty otherwise).
bool LoadMeasurement(const std::string& path, t_kivdaten& record, int standard = 0,
                     std::string* problem = nullptr);
