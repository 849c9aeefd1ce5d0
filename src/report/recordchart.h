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

// The chart of one channel of a measurement as the document window shows it: the series the
// record picks for its standard and view, the axis captions and units, the grid, and the
// record's own scaling. One routine for the window, the printer and `kiv chart`.
class RecordChart {
public:
    // channel 0 X, 1 Y.
    RecordChart(t_2dgrafik& chart, const t_kivdaten& record, int channel);

    // Puts the plot into a canvas area of width × height pixels; a legend column on the right
    // when `withLegend` and the area is wide enough.
    void Layout(int width, int height, bool withLegend);
    // The series of the record's standard and view (after the raw-data selection, as the
    // window selects them) into the chart's extra list.
    void SelectSeries();
    // The record's scaling: y optimised to the series' range; x from the nominal positions
    // (origin the first, step the distance of the first two, 1.05 × their span over the
    // axis; a round step of the optimiser when the positions' own would be closer than three
    // pixels).
    void Scale();
    // Background, chart, legend.
    void Paint(platform::Canvas& canvas, int width, int height) const;

    // The legend entries: the drawn series with distinct captions, in drawing order.
    std::vector<const t_2dgrafikobject*> LegendEntries() const;

private:
    t_2dgrafik& chart_;
    const t_kivdaten& record_;
    int channel_;
    int legendLeft_ = 0;
};
