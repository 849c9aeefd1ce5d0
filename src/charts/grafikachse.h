#pragma once
#include "charts/drawobject.h"

#include <array>

// Rounds `value` to `digits` significant decimal digits, upwards (towards plus infinity) or
// downwards; with `multiple` above 1 the significant digits are moved on to a multiple of it
// (2 digits, multiple 10: 23 → 30). Works on the decimal text of the number, so the result is
// the shortest decimal, free of binary noise. A value that is not finite comes back unchanged.
double RoundSignificant(int digits, bool upwards, int multiple, double value);

// A chart axis: value range (origin and step of one division), labelled ticks every few
// divisions, pixel length, linear or logarithmic scale, and a ten-step history of scales for
// undo and restore.
class t_grafikachse : public t_drawobject {
public:
    enum IntParam {
        DivisionsPerLabel = 0,
        LabelDecimals = 1,
        Length = 2,
        ScaleType = 3,
        LabelledTickLength = 4,
        TickLength = 5,
        ArrowLength = 6,
        ArrowHalfWidth = 7,
        AutoDivisions = 8,
        TitlePosition = 9,
        PixelsPerDivisionUnchecked = 101,
    };
    enum RealParam {
        Origin = 0,
        Step = 1,
        LowestOrigin = 2,
        HighestOrigin = 3,
        SmallestStep = 4,
        LargestStep = 5,
    };
    enum Scale { Linear = 0, Log2 = 1, NaturalLog = 2, Log10 = 3, LogFreeBase = 4 };
    static constexpr int VerticalTitleSwitch = 1;
    static constexpr int LinearSwitch = 0;
    static constexpr int kHistorySize = 10;

    t_grafikachse();

    void Assign(const t_drawobject& other) override;
    std::unique_ptr<t_drawobject> Clone() const override;

    // 0: the axis is linear; 1: the title is written turned by 90 degrees.
    virtual bool GetSwitch(int number) const;
    virtual void SetSwitch(int number, bool value);
    virtual int GetIntParam(int index) const;
    virtual void SetIntParam(int index, int value);
    virtual double GetRealParam(int index) const;
    // Origin and step are held within their limits; a value that is not finite, or a step
    // of 0, is ignored.
    virtual void SetRealParam(int index, double value);

    // The origin when `setOrigin`, the step when not 0, divisions per label when above 0,
    // decimals when 0 or more; one redraw request.
    void SetScale(int divisionsPerLabel, int decimals, bool setOrigin, double step, double origin);
    // The name with "%ME%" replaced by the unit.
    std::string Title() const;
    // Rounded limits for the range minimum .. maximum over AutoDivisions divisions: the origin
    // with `originDigits` significant digits (moved to `originMultiple`), the step with
    // `stepDigits` (and `stepMultiple`), rounded so the range fits.
    void AutoScaleRange(int originDigits, int stepDigits, int stepMultiple, int originMultiple,
                        double maximum, double minimum);

    // Undo and restore of scales. mode 0 records the current scale, 1 goes back, 2 forward.
    // lock > 0 unlocks first; lock 2 locks after the operation; a locked history does nothing.
    void ScaleHistory(int mode, int lock = 0);
    bool CanUndo() const { return historyCurrent_ >= 2; }
    bool CanRestore() const { return historyCurrent_ < historyTop_; }

    double OriginValue() const { return origin_; }
    double StepValue() const { return step_; }
    std::string unit;

protected:
    struct HistoryEntry {
        double origin = 0, step = 1;
        int pixelsPerDivision = 20;
    };
    // The history's view of the pixels per division, which the 2-D axis keeps.
    virtual int HistoryPixels() const { return 20; }
    virtual void ApplyHistory(const HistoryEntry& entry);
    // Called after origin, step or scale type changed.
    virtual void ScaleChanged() {}

    std::array<int, 10> ints_{5, 1, 300, 0, 8, 5, 0, 2, 10, 0};
    int basePixels_ = 20;
    bool verticalTitle_ = false;
    double origin_ = 0.0;
    double step_ = 1.0;
    double lowestOrigin_ = -1e12, highestOrigin_ = 1e12;
    double smallestStep_ = 0.001, largestStep_ = 1000.0;

private:
    std::array<HistoryEntry, kHistorySize> history_{};
    int historyCurrent_ = 0;
    int historyTop_ = 0;
    bool historyLocked_ = false;
};

// The axis of a 2-D chart: pixels per division (linear) or per decade (logarithmic), pixel
// limits, an axis shift, the tick anchor, the value ↔ pixel mapping and automatic scaling.
//
// Integer parameters beyond the base: 12 pixels per division (per decade on logarithmic
// axes; checked against the limits), 13 and 14 the lowest and highest pixels per division,
// 15 the axis shift (-10..10), 16 the decade subdivision row (1..4).
class t_2dgrafikachse : public t_grafikachse {
public:
    enum IntParam2 {
        PixelsPerDivision = 12,
        LowestPixels = 13,
        HighestPixels = 14,
        AxisShift = 15,
        DecadeSubdivision = 16,
    };

    t_2dgrafikachse();

    void Assign(const t_drawobject& other) override;
    std::unique_ptr<t_drawobject> Clone() const override;
    int GetIntParam(int index) const override;
    void SetIntParam(int index, int value) override;
    double GetRealParam(int index) const override;
    void SetRealParam(int index, double value) override;

    // "pixels,divisions,origin,step,decimals,position,shift" under the key, and with
    // persistence mode 1 "length,anchor,scale,pixelsPerDecade,base,subdivision" under key +
    // "-2". Values out of their ranges keep the current ones.
    bool Load(const t_reginifile& store, std::string_view key) override;
    void Save(t_reginifile& store, std::string_view key) const override;

    // The origin sits at pixel `crossPosition` (where the other axis crosses).
    void UpdateMapping(int crossPosition);
    void UpdateMapping() { UpdateMapping(crossPosition_); }
    // Pixel of a value; false when it cannot be mapped (value ≤ 0 on a logarithmic axis
    // gives pixel 0 and true, as the axis defines it; unusable base gives false).
    bool ValueToPixel(double value, int& pixel) const;
    // The unrounded pixel; false for values the axis cannot show (≤ 0 on logarithmic axes,
    // not finite).
    bool ValueToPixelExact(double value, double& pixel) const;
    // ValueToPixel, and 0 < pixel ≤ length (0 allowed on request), value > 0 on logarithmic
    // axes.
    bool ValueToPixelInside(double value, int& pixel, bool allowZero = true) const;
    double PixelToValue(double pixel) const;
    double FirstTick(bool labelled, bool upwards) const;
    double NextLogTick(bool upwards, double value) const;
    void AutoScale(int originDigits, int stepDigits, int stepMultiple, int originMultiple,
                   double maximum, double minimum);
    // The optimise command: rounded limits for minimum .. maximum, recorded in the history.
    // A range that is empty, reversed or not finite changes nothing.
    void Optimize(int originMultiple, int stepMultiple, double maximum, double minimum);
    void FitRange(double maximum, double minimum);
    bool ShiftOneStep(bool forwards);
    void UpdatePixelLimits();

    // Label decimals that show the labelled step without rounding (0 .. 4).
    int DecimalsForLabels() const;

    int PixelsPerDivisionValue() const { return pixelsPerDivision_; }
    double TickAnchor() const { return tickAnchor_; }
    void SetTickAnchor(double anchor);
    double ValueAtPixelZero() const { return valueAtZero_; }
    double PixelsPerUnit() const { return pixelsPerUnit_; }
    // The drawn length: length less the arrow.
    int UsableLength() const { return ints_[Length] - ints_[ArrowLength]; }
    bool IsLinear() const { return ints_[ScaleType] == Linear; }
    // Value of the pixel length of one labelled tick step (one decade when logarithmic).
    double LogBase() const;

    int persistenceMode = 0;
    double logarithmBase = 0.0;

protected:
    int HistoryPixels() const override { return pixelsPerDivision_; }
    void ApplyHistory(const HistoryEntry& entry) override;
    void ScaleChanged() override { UpdateMapping(); }

private:
    double transform(double value) const;
    double inverse(double value) const;

    int pixelsPerDivision_ = 20;
    int pixelsPerDecade_ = 20;
    int lowestPixels_ = 3, highestPixels_ = 1000;
    int axisShift_ = 0;
    double tickAnchor_ = 0.0;
    int subdivision_ = 0;
    int crossPosition_ = 0;
    double valueAtZero_ = 0.0;
    double pixelsPerUnit_ = 20.0;
};
