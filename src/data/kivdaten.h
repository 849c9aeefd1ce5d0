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

// What a new measurement takes from the additional record data: its name and comment, the ten
// record data texts and which of them titles the record (11 the name, 12 the comment).
struct AdditionalRecordData {
    std::string name;
    std::string comment;
    std::array<std::string, 10> data;
    int dataIndex = 11;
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

    explicit t_kivdaten(RecordDefaults defaults = {});
    ~t_kivdaten() override;

    // 0 X, 1 Y, 101 the first active channel; nullptr otherwise.
    t_kivscandaten* Channel(int number);
    const t_kivscandaten* Channel(int number) const;
    bool IsShown(int kind) const;
    // 5: the standard (1 … 3, re-evaluates); 6: the chart view (0 … 5).
    void SetParameter(int kind, int value);
    // 1: the name of the standard.
    std::string ParameterText(int kind) const;
    // 0 start, 1 end; the duration follows.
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
    // 2 after loading a file, 3 for a new measurement from `measurementTemplate` (which also
    // takes the data given to SetAdditionalRecordData, when any).
    bool Prepare(int kind, int value, const t_kivvorlage* measurementTemplate) override;
    // The additional record data the next Prepare(3) takes over.
    void SetAdditionalRecordData(const AdditionalRecordData& data) { additional_ = data; }
    void Update() override { EvaluateAll(); }

    int Standard() const { return standard_; }
    int ChartView() const { return chartView_; }
    double StartTime() const { return start_; }
    double EndTime() const { return end_; }
    double Duration() const { return duration_; }
    // Where start (0), end (1) and duration (2) live, for record entries that show them as
    // long as the record exists; nullptr for any other number.
    const double* TimeValue(int which) const;
    int RecordLayout1() const { return layout1_; }
    int RecordLayout2() const { return layout2_; }
    t_kivvorlage& Template() { return *template_; }
    const t_kivvorlage& Template() const { return *template_; }
    const RecordDefaults& Defaults() const { return defaults_; }

    std::string recordTemplateFile;
    std::array<std::string, kRecordDataCount> recordData;
    int recordDataIndex = 0; // 1 … 10 a record datum, 11 the sample name, 12 the comments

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
