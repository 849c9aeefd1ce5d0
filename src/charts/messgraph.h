#pragma once
#include "charts/grafikobject.h"
#include "values/measuredvalue.h"

#include <span>

class t_messwertmatrix;
class t_xycollection;

// A curve through measured points, drawn with its own pen. The point sources are not owned:
// whoever hands in arrays or a matrix keeps them alive while the curve refers to them.
//
// This base takes its points from two arrays of plain reals (x and y, 4- or 8-byte); a
// point is valid when both numbers are finite.
class t_messgraph : public t_2dgrafikobject {
public:
    static constexpr int kDefaultMarkerSize = 3;

    explicit t_messgraph(const t_pen& pen = t_pen{});

    void Assign(const t_drawobject& other) override;      // appearance, not the point source
    std::unique_ptr<t_drawobject> Clone() const override; // appearance and point source

    std::optional<t_grafikpoint> Point(int index) const override;
    int PointCount() const override;
    bool IsActive() const override;
    // Ranges of the valid points, each multiplied by its factor. Returns the number of valid
    // points.
    int Extent(Range& range, int merge) const override;

    // Lines between the valid points clipped to the plot, markers, and the name at the last
    // point. Markers beside a line are left out where they would touch each other (more
    // points than fit the plot's width at a marker's size each): they would only thicken the
    // line. A curve with more points than the plot has pixel columns is reduced per column
    // (first, lowest, highest, last point) before it reaches the canvas: the same pixels, far
    // fewer calls.
    void DrawOn(platform::Canvas& canvas, const t_2dgrafikdaten& frame) const override;
    // Off only for measuring what the reduction saves.
    static inline bool reducePerPixel = true;

    // The point count is that of the shorter array.
    void SetPoints(std::span<const float> x, std::span<const float> y);
    void SetPoints(std::span<const double> x, std::span<const double> y);
    void ClearPoints();
    // 0 none, 1 arrays of 4-byte reals, 2 arrays of 8-byte reals.
    int PointSource() const { return source_; }

    // Marker style 0..6 (pixel, diagonal cross, filled square, upright cross, filled
    // triangle, filled circle twice), half size above 0, fill colour 0 or above
    // (kColourNone: no fill). Each value outside its range is ignored. True when anything
    // changed.
    bool SetMarker(int style, int size, int fillColour);
    int MarkerStyle() const { return markerStyle_; }
    // The half size in pixels that is drawn.
    int MarkerSize() const { return markerSize_ > 0 ? markerSize_ : kDefaultMarkerSize; }
    int MarkerFill() const { return markerFill_; }
    // This curve's marker at a canvas point, drawn as DrawOn draws it with the canvas's pen;
    // nothing for marker style 0 (a single pixel says nothing in a legend).
    void DrawMarkerAt(platform::Canvas& canvas, int x, int y) const;

    double xFactor = 1.0;
    double yFactor = 1.0;
    bool breakAtInvalid = false; // an invalid point interrupts the line
    bool showName = false;       // the name is written beside the last valid point
    int labelOptions = 0;        // bit 0 frame around the name, bit 1 right-aligned
    int labelOffsetX = 0;
    int labelOffsetY = 0;
    // Filled markers take the colour the line is drawn in (a paler one for a curve in the
    // background) in place of the fill colour.
    bool fillMarkersWithPen = false;

protected:
    // Sets (merge 0) or widens (merge 1) `range` with raw ranges, applying the factors; the
    // x part only when `withX`.
    void TakeRange(Range& range, int merge, bool withX, double xLow, double xHigh, double yLow,
                   double yHigh) const;
    void CopySourceFrom(const t_messgraph& other);

private:
    int source_ = 0;
    std::span<const float> floatX_, floatY_;
    std::span<const double> doubleX_, doubleY_;
    int markerStyle_ = 0;
    int markerSize_ = kDefaultMarkerSize;
    int markerFill_ = 0;
};

// A curve over measured values, which carry their own validity. The points come either from
// a y array and an optional x array, or from two columns of a measured-value matrix (x column
// < 0: none), in which case the point count follows the matrix's rows. Without x values,
// point i lies at x = firstX + i × xIncrement. A point is valid when its y value is valid
// and, where there is an x value, that is valid too.
//
// `name` is the series' key name in settings and files ("Grafik-Mittelwerte-positiv");
// `caption` is the legend text. Visible is flag bit 0.
class t_mwarraygraph : public t_messgraph {
public:
    explicit t_mwarraygraph(double firstX = 0.0, double xIncrement = 1.0);
    t_mwarraygraph(const t_messwertmatrix* matrix, int xColumn, int yColumn);

    void Assign(const t_drawobject& other) override;      // appearance, caption, x grid
    std::unique_ptr<t_drawobject> Clone() const override; // also the same source

    std::optional<t_grafikpoint> Point(int index) const override;
    int PointCount() const override;
    void Points(std::vector<t_grafikpoint>& points) const override;
    // A y source exists: an array, or a matrix that has the y column and, when one is asked
    // for, the x column.
    bool IsActive() const override;
    // y range from the statistics of the valid y values; x range from the valid x values of
    // the points whose y is valid, or, without x values, firstX .. firstX + (count − 1) ×
    // xIncrement. Factors applied. Returns the number of valid y values.
    int Extent(Range& range, int merge) const override;

    // Arrays: the point count is the y array's length (cut to the x array's when shorter).
    void SetArrays(std::span<const MeasuredValue> y, std::span<const MeasuredValue> x = {});
    // Re-points the curve, e.g. after the matrix was resized or replaced.
    void SetSource(const t_messwertmatrix* matrix, int xColumn, int yColumn);
    void ClearSource();
    const t_messwertmatrix* Matrix() const { return matrix_; }
    int XColumn() const { return xColumn_; }
    int YColumn() const { return yColumn_; }

    void SetXGrid(double firstX, double xIncrement);
    double FirstX() const { return firstX_; }
    double XIncrement() const { return xIncrement_; }

    std::string caption;

private:
    std::span<const MeasuredValue> YValues() const;
    std::span<const MeasuredValue> XValues() const; // empty without x values

    const t_messwertmatrix* matrix_ = nullptr;
    int xColumn_ = -1;
    int yColumn_ = -1;
    std::span<const MeasuredValue> arrayY_, arrayX_;
    bool hasArrays_ = false;
    double firstX_ = 0.0;
    double xIncrement_ = 1.0;
};

// A curve over the points of its own xy collection (x the first, y the second coordinate;
// a point counts when it is valid).
class t_generalgraph : public t_messgraph {
public:
    explicit t_generalgraph(const t_pen& pen = t_pen{});
    ~t_generalgraph() override;

    void Assign(const t_drawobject& other) override;      // appearance and a copy of the points
    std::unique_ptr<t_drawobject> Clone() const override; //

    std::optional<t_grafikpoint> Point(int index) const override;
    int PointCount() const override;
    bool IsActive() const override { return collection_ != nullptr; }
    // The ranges of the statistics of the collection's x and y values.
    int Extent(Range& range, int merge) const override;

    // Creates the collection when there is none.
    t_xycollection& Collection();
    void ReleaseCollection();

private:
    std::unique_ptr<t_xycollection> collection_;
};
