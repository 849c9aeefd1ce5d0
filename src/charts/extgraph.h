#pragma once
#include "charts/messgraph.h"
#include "values/statistics.h"

#include <string>
#include <string_view>

// The curve of an extra function: a general curve that keeps the formula it was computed from
// and may show its points with a straight line taken off, so that the operator sees the
// deviation from straightness rather than the slope.
//
// Its name belongs to the text form (flag bit 17) and is written beside the last point.
class t_ext_graph : public t_generalgraph {
public:
    // Which straight line the correction takes off the points.
    enum CorrectionMode : int {
        RegressionLine = 0,  // least squares
        EndPointLine = 1,    // through the first and the last point
        MinimumZoneLine = 2, // all points on one side, smallest largest distance
    };

    t_ext_graph();

    // Appearance, settings and a copy of the points; then the correction (when switched on)
    // and the y statistics of the points as they now are.
    void Assign(const t_drawobject& other) override;
    std::unique_ptr<t_drawobject> Clone() const override;

    // Without keepStyle back to a new extra function's look and settings (name cleared, solid
    // pen of width 1 in standard colour 10, hidden, no formula, option 1, no correction).
    // Always: no points, statistics cleared.
    void Reset(bool keepStyle);

    // "drawing object text<TAB>formula<TAB>option,mode,switch,option 2,option 3". Reading
    // resets the curve first; items that do not read or lie outside their range keep the
    // reset value. True when the drawing-object part reads.
    std::string ExtText() const;
    bool FromExtText(std::string_view text);
    // The text above under `key`; Load returns false (curve unchanged) when the key is missing
    // or empty.
    bool Load(const t_reginifile& store, std::string_view key) override;
    void Save(t_reginifile& store, std::string_view key) const override;

    const std::string& Formula() const { return formula_; }
    // Kept upper-cased, as the formula reader compares its names.
    void SetFormula(std::string_view formula);

    int CorrectionModeValue() const { return correctionMode_; }
    // 0..2; other values are ignored.
    void SetCorrectionMode(int mode);
    bool CorrectionOn() const { return correctionSwitch_ > 0; }
    // The stored switch byte: above 0 takes the line off on the next copy.
    int CorrectionSwitch() const { return correctionSwitch_; }
    void SetCorrectionSwitch(int value);
    int option = 1;
    // Two further settings of the extra function, each a byte (0..255).
    int Option2() const { return option2_; }
    int Option3() const { return option3_; }
    void SetOption2(int value);
    void SetOption3(int value);

    // Of the valid y values, as of the last copy or reset.
    const t_statistics& YStatistics() const { return yStatistics_; }

private:
    void CorrectAndCount();

    std::string formula_;
    int correctionMode_ = RegressionLine;
    int correctionSwitch_ = 0;
    int option2_ = 0;
    int option3_ = 0;
    t_statistics yStatistics_;
};
