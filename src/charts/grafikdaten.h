#pragma once
#include "charts/grafikachse.h"

#include <cstdint>
#include <functional>
#include <string>

// The frame of a 2-D chart: the X and Y axes, the margins that place them on the canvas, the
// crossing point of the axes and the chart title.
//
// Canvas y grows downwards, so a Y pixel p of the axis is drawn at bottom − p.
class t_2dgrafikdaten {
public:
    // Flag bits.
    static constexpr int ScalingBarsBit = 1;
    static constexpr int KeyboardScalingBit = 2;
    static constexpr int DrawObjectsBit = 4;
    static constexpr int DrawExtraBit = 5;

    // Position queries.
    enum Place {
        XLeft = 0,
        XRight = 1,
        XCentre = 2,
        YTop = 3,
        YBottom = 4,
        YCentre = 5,
        CrossPixelX = 6,
        CrossPixelY = 7,
        CrossX = 8,
        CrossY = 9,
    };

    // Notification codes.
    enum Notification {
        Loaded = 5,
        Assigned = 6,
        TitleChanged = 11,
        MarginsChanged = 21,
        LengthsChanged = 23,
        XScaleSet = 101,
        XFitted = 102,
        XPixelsSet = 103,
        XNameChanged = 111,
        XUnitChanged = 112,
        XOptimised = 121,
        YScaleSet = 201,
        YFitted = 202,
        YPixelsSet = 203,
        YNameChanged = 211,
        YUnitChanged = 212,
        YOptimised = 221,
    };

    enum TextKind { XUnit = 0, YUnit = 1, XName = 2, YName = 3, ChartTitle = 4 };

    using Notifier = std::function<void(t_2dgrafikdaten& frame, int code, int a, int b)>;

    t_2dgrafikdaten();
    virtual ~t_2dgrafikdaten() = default;
    t_2dgrafikdaten(const t_2dgrafikdaten&) = delete;
    t_2dgrafikdaten& operator=(const t_2dgrafikdaten&) = delete;

    virtual void Assign(const t_2dgrafikdaten& other);
    virtual int Position(int place) const;
    // The stored form in the accessor's section. flags 256: only the texts ("Titel",
    // "Titelfont", "X-Text", "Y-Text", "X-Textfont", "Y-Textfont"); otherwise also, with bit 0,
    // "Position" (left, top, cross X, cross Y, X length, Y length) and the axes under
    // "X-Achse" and "Y-Achse", each with its second form when bit 1 (X) or bit 2 (Y) is set.
    virtual void Load(const t_reginifile& store, int flags);
    virtual void Save(t_reginifile& store, int flags) const;
    static constexpr int kTextsOnly = 256;

    bool IsFlag(int bit) const { return bit >= 0 && bit < 32 && ((flags_ >> bit) & 1u) != 0; }
    void SetFlag(int bit, bool value);

    // -1 keeps a value. Returns the old pair.
    std::pair<int, int> SetMargins(int left, int top);
    std::pair<int, int> SetAxisLengths(int x, int y);
    // Pixels from the left end of X to the Y axis and from the bottom of Y to the X axis;
    // values outside the axes are taken (the chart then draws no axes) but never negative.
    void SetCross(int x, int y);
    // axis 0 X, 1 Y: SetScale on the axis, then the pixels per division when above 0.
    void SetAxisScale(int axis, int decimals, bool setOrigin, int divisionsPerLabel,
                      int pixelsPerDivision, double step, double origin);
    void SetTexts(int which, const std::string& text);
    std::string Texts(int which) const;

    void BeginUpdate() { ++updateCounter_; }
    void EndUpdate() {
        if (updateCounter_ > 0) --updateCounter_;
    }
    void Notify(int code, int a = 0, int b = 0);

    // The canvas point of a value pair; false when either value cannot be mapped.
    bool ValuesToPoint(double x, double y, int& px, int& py) const;
    // Both values lie on their axes.
    bool PointInside(double x, double y) const;

    t_2dgrafikachse& Axis(int which) { return which == 0 ? xAxis : yAxis; }
    const t_2dgrafikachse& Axis(int which) const { return which == 0 ? xAxis : yAxis; }

    t_2dgrafikachse xAxis;
    t_2dgrafikachse yAxis;
    std::string title;
    t_font titleFont;
    Notifier notifier;

protected:
    void UpdateMappings();

    std::uint32_t flags_ = 0;
    int leftMargin_ = 40;
    int topMargin_ = 30;
    int crossX_ = 0;
    int crossY_ = 0;
    int updateCounter_ = 0;
};
