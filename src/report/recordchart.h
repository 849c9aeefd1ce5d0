#pragma once
#include <string>
#include <vector>

class t_2dgrafik;
class t_2dgrafikachse;
class t_2dgrafikobject;
class t_kivdaten;
namespace platform {
class Canvas;
}

// The x axis over nominal positions as every chart of a measurement has it: origin the first,
// step the distance of the first two, 1.05 × their span over the axis; a round step of the
// optimiser when the positions' own would be closer than three pixels. Then labels far enough
// apart on both axes of the chart.
void ScalePositionAxis(t_2dgrafikachse& x, double first, double second, double last);
void SpaceAxisLabels(t_2dgrafik& chart);

// The caption a series shows in a legend ("±" written out where a band caption names it by its
// character code).
std::string SeriesCaption(const t_2dgrafikobject& object);

// The series the chart of one channel (0 X, 1 Y) draws for the record's standard and view, in
// drawing order: the record's choice (after the raw-data selection, as the window selects it),
// without what cannot be drawn (hidden), what does not exist (no valid point; the negative
// direction and the reversal of a one-way measurement), and, of the curves the record keeps in
// the background, all but the readings of the directions the view is about (the background
// means would only lie under the bands). The one source of every chart and legend: window,
// printer, PDF, `kiv chart` and `kiv report`.
std::vector<t_2dgrafikobject*> DrawnSeries(const t_kivdaten& record, int channel);
// The legend of drawn series: one entry a caption (the cycle curves of a direction, the two
// edges of a band share theirs), in drawing order.
std::vector<const t_2dgrafikobject*> LegendOf(const std::vector<t_2dgrafikobject*>& series);

// A legend drawn at (x, y), its top-left corner: per entry a sample of the curve — its line as
// the chart draws it and its marker — and the caption. Returns the height used.
int PaintLegend(platform::Canvas& canvas, const std::vector<const t_2dgrafikobject*>& entries,
                int x, int y);
// The width a legend of these entries needs with the canvas's measure.
int LegendWidth(platform::Canvas& canvas, const std::vector<const t_2dgrafikobject*>& entries);

// The chart of one channel of a measurement as the document window shows it: the series the
// record picks for its standard and view, the axis captions and units, the grid, and the
// record's own scaling. One routine for the window, the printer and `kiv chart`.
class RecordChart {
public:
    // channel 0 X, 1 Y.
    RecordChart(t_2dgrafik& chart, const t_kivdaten& record, int channel);

    // Puts the plot into a canvas area of width × height pixels; a legend column on the right
    // when `withLegend` and the area is wide enough (see LegendColumnWidth).
    void Layout(int width, int height, bool withLegend);
    // The series of the record's standard and view (after the raw-data selection, as the
    // window selects them) into the chart's extra list.
    void SelectSeries();
    // The record's scaling: y optimised to the range of the drawn series; x from the nominal
    // positions (origin the first, step the distance of the first two, 1.05 × their span over
    // the axis; a round step of the optimiser when the positions' own would be closer than
    // three pixels). Leaves the axes' scale histories as they were.
    void Scale();
    // Scale as the operator's command: the scale before and after it go into the axes' scale
    // histories, so that undo brings back what was shown before.
    void Fit();
    // The value ranges of the drawn series; false when none holds a valid point.
    bool DrawnExtent(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum) const;
    // Background, chart, legend.
    void Paint(platform::Canvas& canvas, int width, int height) const;

    // The legend entries: LegendOf the series in the chart.
    std::vector<const t_2dgrafikobject*> LegendEntries() const;

    // The width the legend column takes when shown.
    static constexpr int LegendColumnWidth = 190;

private:
    void scale();

    t_2dgrafik& chart_;
    const t_kivdaten& record_;
    int channel_;
    int legendLeft_ = 0;
};
