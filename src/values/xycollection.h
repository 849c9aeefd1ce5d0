#pragma once
#include "values/messwertarrayliste.h"
#include "values/points.h"
#include "values/statistics.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A straight line y = slope × x + intercept. `zone` is the largest distance of the usable
// points from the line (filled by MinimumZoneLine).
struct t_line {
    double slope = 0.0;
    double intercept = 0.0;
    double zone = 0.0;
};

// Σx, Σy, Σxy and Σx² in extended precision over `count` points.
struct t_sums {
    int count = 0;
    long double x = 0.0L, y = 0.0L, xy = 0.0L, xx = 0.0L;
};

// A collection of points in 2 to 4 coordinates with statistics, regression lines
// and line corrections. It owns its points and keeps a current and a second index like the
// owning object list of the settings layer (whose operations it carries itself, see Add..Select).
class t_xycollection {
public:
    t_xycollection() = default;
    virtual ~t_xycollection() = default;
    t_xycollection(const t_xycollection&) = delete;
    t_xycollection& operator=(const t_xycollection&) = delete;

    // --- owning object list ---
    int Count() const { return static_cast<int>(points_.size()); }
    // The point (0-based), or none.
    t_xyval* ItemAt(int index) const;
    // Appends the point (none is ignored, -1); the current index becomes its position.
    int Add(std::unique_ptr<t_xyval> point);
    // Destroys the point; the current index follows (stays inside the list, -1 when empty).
    void Delete(int index);
    void Clear();
    int CurrentIndex() const { return currentIndex_; }
    int SecondIndex() const { return secondIndex_; }
    void SetSecondIndex(int index) { secondIndex_ = index; }
    // Sets the current index when valid, else clamps it into the list (-1 when empty).
    void Select(int index);

    // --- layout ---
    int Dimension() const { return dimension_; }
    // 2, 3 or 4; other values are refused (false). Existing points keep their class.
    bool SetDimension(int dimension);

    // --- slots ---
    // Copies dimension and axis names.
    virtual void AssignLayout(const t_xycollection& other);
    // Clears target, adds a clone of every point, copies both indexes.
    virtual void CopyTo(t_xycollection& target) const;
    // A clone of that point, or a new zero point when out of range.
    virtual std::unique_ptr<t_xyval> PointCopy(int index) const;
    // A new collection with the same layout and no points.
    virtual std::unique_ptr<t_xycollection> CloneEmpty() const;
    // Index 0-based, coordinate 1 to 4: 0 when the point or the coordinate does not exist.
    virtual double ValueOf(int index, int coordinate) const;
    // Ignored when the index is out of range or the coordinate is not 1..dimension.
    virtual void SetValueOf(int index, int coordinate, double value);
    // Number 1 to 4 (empty otherwise).
    virtual std::string AxisName(int number) const;
    // The text's first 12 characters; numbers other than 1 to 4 are ignored.
    virtual void SetAxisName(int number, std::string_view text);
    // A new valid point of the collection's dimension (z and w zero).
    virtual std::unique_ptr<t_xyval> NewPoint(double x, double y) const;
    // False when no list is given or its values per array are fewer than the dimension;
    // else all points are deleted and one point per array is made with ReadCells (an empty
    // or short array reads as zero cells, an invalid point).
    virtual bool FromSeries(const t_messwertarrayliste* list);

    // Seam for ToSeries: target gets values per array = dimension and one array per point
    // written with WriteCells. False (target unchanged) only when memory runs out.
    bool WriteToList(t_messwertarrayliste& target) const;
    // ToSeries: a new measured-value series (series number 0); the caller owns it.
    template <class Series> std::unique_ptr<Series> ToSeries() const {
        auto series = std::make_unique<Series>(0);
        WriteToList(*series);
        return series;
    }

    // NewPoint and append; returns the point (owned by the collection).
    t_xyval* AddPoint(double x, double y);

    // 1-based, inclusive: from ≤ 0 becomes 1; to < 0 or above the count becomes the count.
    void ClipRange(int& from, int& to) const;
    // Moves index (0-based) up to min(limit, count − 1) (limit < 0: count − 1), respectively
    // down to lowest (at least 0), until a point is valid and, when required, has bit 1.
    // Returns it, or none (index then lies beyond the limit).
    t_xyval* NextUsable(int& index, int limit, bool requireStored) const;
    t_xyval* PrevUsable(int& index, int lowest, bool requireStored) const;

    // RunStatistics over coordinate 1..dimension of the usable points from..to (clipped);
    // numbers are 1-based positions. False without an accumulator, for a coordinate outside
    // 1..dimension, or when no point was taken.
    bool CoordinateStatistics(int coordinate, int from, int to, t_statistics* statistics,
                              bool requireStored) const;
    t_sums Sums(int from, int to, bool requireStored) const;
    // Least-squares line over the usable points from..to; none unless x has more than one
    // point and a deviation other than 0. |slope| < threshold gives slope 0.
    std::optional<t_line> Regression(int from, int to, double threshold, bool requireStored) const;
    // The line through the first and last point that are valid and have bit 1.
    std::optional<t_line> EndPointLine() const;
    // Among the lines through two usable points (valid with bit 1), the one that leaves all
    // usable points on one side with the smallest largest distance; mode 1 shifts it to the
    // smallest rounded residual (RoundY(decimals)). Reports progress.
    std::optional<t_line> MinimumZoneLine(int mode, int decimals) const;
    // Every valid point in from..to gets y = y + intercept + slope × x.
    void ApplyLine(int from, int to, double slope, double intercept);
    // With decimals ≥ 0 every y becomes ParseNumber(FormatNumber(decimals, y)).
    void RoundY(int decimals);

private:
    std::vector<std::unique_ptr<t_xyval>> points_;
    int currentIndex_ = -1;
    int secondIndex_ = -1;
    int dimension_ = 2;
    std::array<std::string, 4> axisNames_;
};

// The line through two points; none when x1 = x2.
std::optional<t_line> LineThroughPoints(double x1, double y1, double x2, double y2);
