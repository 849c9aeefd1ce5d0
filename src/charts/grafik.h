#pragma once
#include "charts/grafikdaten.h"
#include "charts/gridobject.h"
#include "charts/lineargraph.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Canvas;
}

// A chart: the frame with its axes, a border, cross hairs, a grid and an ordered list of
// chart objects (curves 1 … n, owned), plus an extra list of objects that belong to someone
// else (the series of a measurement). It draws itself on any canvas.
class t_2dgrafik : public t_2dgrafikdaten {
public:
    // Kinds of texts handed to DrawText.
    enum TextRole { TitleText = 1, XTitleText = 2, YTitleText = 3, XLabelText = 4, YLabelText = 5 };
    // ScaleCommand modes.
    enum ScaleMode { OptimizeScale = 0, UndoScale = 1, RestoreScale = 2 };
    // OptimizeAxis: the range holds no data.
    static constexpr int kNoData = -2;

    // The value ranges a scale command works on; providers widen them to their data.
    struct Ranges {
        double xMinimum = 1e12, xMaximum = -1e12, yMinimum = 1e12, yMaximum = -1e12;
    };
    // Called with flags mode × 256 + 1 (X) + 2 (Y); a result of 0 or less ends the command.
    using RangeProvider = std::function<int(t_2dgrafik& chart, int flags, Ranges& ranges)>;
    // axis 0 X or 1 Y, with the range to show; returns a result code.
    using Optimiser =
        std::function<int(t_2dgrafik& chart, int axis, double minimum, double maximum)>;

    t_2dgrafik();
    ~t_2dgrafik() override;

    void Assign(const t_2dgrafikdaten& other) override;
    // The frame's stored form (read into a copy first, so a bad read never leaves the chart
    // half changed); unless flags are 256 also "Skalier-Steuerung" (bit 0 scaling bars, bit 1
    // keyboard), "Rahmen", "Fadenkreuz", "Grenzwerte" (lowest and highest pixels per
    // division of X, then Y), "Gitter" and "Linie1" … "Linien" for the curves.
    void Load(const t_reginifile& store, int flags) override;
    void Save(t_reginifile& store, int flags) const override;

    // Axes, then (frame bit 4) the grid and the curves, then (bit 5) the extra objects; an
    // object draws when visible, or flagged to always draw, or marked for emphasis (mark 1),
    // never when flagged never to draw. Objects marked only as background (mark 2) are drawn in
    // a pale shade of their colour. The canvas tools are the same afterwards.
    void Draw(platform::Canvas& canvas, bool transparent) const;
    // Puts the object's tools on the canvas as Draw does for it: the pen of an object kept in
    // the background (mark 2 without mark 1) in its pale shade. Legends use it, so that their
    // samples look like the curves.
    static void ApplyDrawnTools(platform::Canvas& canvas, const t_drawobject& object);
    void DrawAxes(platform::Canvas& canvas) const;
    void DrawCrossHairs(platform::Canvas& canvas, int x, int y) const;
    // Writes one text of the chart at (x, y), its top-left corner; a derived chart may place
    // texts otherwise.
    virtual void DrawText(platform::Canvas& canvas, int role, const std::string& text, int y,
                          int x) const;

    void SetCurveCount(int count);
    int CurveCount() const { return static_cast<int>(curves_.size()); }
    // Curve 1 … n, or none.
    t_lineargraph* Curve(int number) const;
    void SetGrid(int style, int width, int showMode, int yMode, int xMode, bool visible,
                 int colour);
    void AddExtra(t_2dgrafikobject* object);
    // none removes all.
    void RemoveExtra(t_2dgrafikobject* object);
    const std::vector<t_2dgrafikobject*>& Extra() const { return extra_; }

    // Optimise (0), undo (1) or restore (2) the scale of the flagged axes; -1 for another
    // mode, else the provider's or optimiser's result.
    int ScaleCommand(int mode, bool x, bool y);
    // Optimize(10, 10) for the range; kNoData when minimum lies above maximum or a value is
    // not finite. A range of one value is widened around it.
    int OptimizeAxis(int axis, double minimum, double maximum);
    // A provider that takes the range of the chart's own drawn objects.
    void UseOwnRanges();

    t_drawobject border;
    t_drawobject crossHairs;
    t_gridobject grid;
    std::uint32_t backgroundColour = 0xFFFFFF;
    RangeProvider rangeProvider;
    Optimiser optimiser;

private:
    void drawXAxis(platform::Canvas& canvas) const;
    void drawYAxis(platform::Canvas& canvas, int& smallestLabelLeft) const;
    void drawObject(platform::Canvas& canvas, const t_drawobject& object, bool isGrid) const;

    std::vector<std::unique_ptr<t_lineargraph>> curves_;
    std::vector<t_2dgrafikobject*> extra_;
};
