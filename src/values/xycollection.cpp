/*
 * Implements an owning list of 2- to 4-coordinate points with a current index, layout copying,
 * conversion to and from measured-value lists, and line fitting. ItemAt, NextUsable and PrevUsable
 * take 0-based indexes, while the statistics and line methods take 1-based ranges passed through
 * ClipRange. Regression combines CoordinateStatistics with Sums; MinimumZoneLine tries every pair
 * of usable points and, in mode 1, shifts the winner using a work copy made with CloneEmpty and
 * CopyTo.
 */
#include "values/xycollection.h"

#include "base/numbertext.h"
#include "base/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

namespace {
// Longest axis name SetAxisName keeps.
constexpr size_t kAxisNameLength = 12;
}

std::optional<t_line> LineThroughPoints(double x1, double y1, double x2, double y2) {
    // Equal x would divide by zero; for (1,2) and (3,6) the result is slope 2, intercept 0.
    if (x1 == x2) return std::nullopt;
    t_line line;
    line.slope = (y2 - y1) / (x2 - x1);
    line.intercept = y1 - x1 * line.slope;
    return line;
}

// --- owning object list ---

t_xyval* t_xycollection::ItemAt(int index) const {
    return index >= 0 && index < Count() ? points_[static_cast<size_t>(index)].get() : nullptr;
}

int t_xycollection::Add(std::unique_ptr<t_xyval> point) {
    if (!point) return -1;
    points_.push_back(std::move(point));
    // Adding always makes the new point current.
    currentIndex_ = Count() - 1;
    return currentIndex_;
}

void t_xycollection::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    points_.erase(points_.begin() + index);
    // Deleting the last point moves the index to the new last one, or to -1 when the list is
    // empty.
    if (currentIndex_ >= Count()) currentIndex_ = Count() - 1;
}

void t_xycollection::Clear() {
    while (!points_.empty())
        points_.pop_back();
    currentIndex_ = -1;
}

void t_xycollection::Select(int index) {
    if (index >= 0 && index < Count())
        currentIndex_ = index;
    else
        currentIndex_ = std::clamp(currentIndex_, Count() > 0 ? 0 : -1, Count() - 1);
}

bool t_xycollection::SetDimension(int dimension) {
    if (dimension < 2 || dimension > 4) return false;
    dimension_ = dimension;
    return true;
}

// --- slots ---

void t_xycollection::AssignLayout(const t_xycollection& other) {
    dimension_ = other.dimension_;
    axisNames_ = other.axisNames_;
}

void t_xycollection::CopyTo(t_xycollection& target) const {
    // Copying onto itself would clear the source before cloning it.
    if (&target == this) return;
    // The target's dimension and axis names stay as they were; CloneEmpty is what carries the
    // layout.
    target.Clear();
    for (const auto& p : points_)
        target.points_.push_back(p->ClonePoint());
    // Indexes are copied as numbers and are not checked against the target's count.
    target.currentIndex_ = currentIndex_;
    target.secondIndex_ = secondIndex_;
}

std::unique_ptr<t_xyval> t_xycollection::PointCopy(int index) const {
    if (const t_xyval* p = ItemAt(index)) return p->ClonePoint();
    // Out of range gives a new point of the current dimension at (0, 0).
    return NewPoint(0.0, 0.0);
}

std::unique_ptr<t_xycollection> t_xycollection::CloneEmpty() const {
    auto copy = std::make_unique<t_xycollection>();
    copy->AssignLayout(*this);
    return copy;
}

double t_xycollection::ValueOf(int index, int coordinate) const {
    const t_xyval* p = ItemAt(index);
    return p ? p->Coordinate(coordinate) : 0.0;
}

void t_xycollection::SetValueOf(int index, int coordinate, double value) {
    t_xyval* p = ItemAt(index);
    // Coordinates above the dimension are refused here, while ValueOf leaves that check to the
    // point.
    if (!p || coordinate < 1 || coordinate > dimension_) return;
    p->SetCoordinate(coordinate, value);
}

std::string t_xycollection::AxisName(int number) const {
    return number >= 1 && number <= 4 ? axisNames_[static_cast<size_t>(number - 1)] : std::string();
}

void t_xycollection::SetAxisName(int number, std::string_view text) {
    if (number < 1 || number > 4) return;
    // substr cuts longer texts to 12 characters and keeps shorter ones whole.
    axisNames_[static_cast<size_t>(number - 1)] = std::string(text.substr(0, kAxisNameLength));
}

std::unique_ptr<t_xyval> t_xycollection::NewPoint(double x, double y) const {
    switch (dimension_) {
    case 2:
        return std::make_unique<t_xyval>(x, y);
    case 3:
        return std::make_unique<t_3dval>(x, y);
    case 4:
        return std::make_unique<t_4dval>(x, y);
    default:
        return nullptr;
    }
}

bool t_xycollection::FromSeries(const t_messwertarrayliste* list) {
    // Checked before Clear, so a refused list leaves the points in place.
    if (!list || list->ValuesPerArray() < dimension_) return false;
    Clear();
    for (int i = 0; i < list->Count(); ++i) {
        // Zero-initialised so that cells a short array does not supply read as zero.
        MeasuredValue cells[4] = {};
        const std::span<const MeasuredValue> values = list->Values(i);
        // At most dimension cells are copied, never more than the four the buffer holds.
        std::copy_n(values.begin(), std::min(values.size(), static_cast<size_t>(dimension_)),
                    cells);
        std::unique_ptr<t_xyval> p = NewPoint(0.0, 0.0);
        p->ReadCells(std::span<const MeasuredValue>(cells, static_cast<size_t>(dimension_)));
        Add(std::move(p));
    }
    return true;
}

bool t_xycollection::WriteToList(t_messwertarrayliste& target) const {
    const size_t width = static_cast<size_t>(dimension_);
    std::vector<t_block> arrays;
    // Every block is built before the target is touched, so an allocation failure returns false
    // with the target unchanged.
    try {
        arrays.reserve(points_.size());
        for (const auto& p : points_) {
            MeasuredValue cells[4] = {};
            p->WriteCells(cells);
            // Each block holds exactly dimension cells, although WriteCells filled a four-cell
            // buffer.
            arrays.emplace_back(width * sizeof(MeasuredValue));
            std::copy_n(cells, width, AsValues(arrays.back().data()));
        }
    } catch (const std::exception&) {
        return false;
    }
    return target.ReplaceAll(std::move(arrays), dimension_);
}

t_xyval* t_xycollection::AddPoint(double x, double y) {
    std::unique_ptr<t_xyval> p = NewPoint(x, y);
    // Kept before the move, which leaves p empty.
    t_xyval* raw = p.get();
    return Add(std::move(p)) >= 0 ? raw : nullptr;
}

// --- ranges ---

void t_xycollection::ClipRange(int& from, int& to) const {
    if (from <= 0) from = 1;
    if (to < 0 || to > Count()) to = Count();
}

t_xyval* t_xycollection::NextUsable(int& index, int limit, bool requireStored) const {
    // When nothing qualifies, index ends one past top, so callers can tell the search ran out.
    const int top = limit < 0 ? Count() - 1 : std::min(limit, Count() - 1);
    if (index < 0) index = 0;
    for (; index <= top; ++index)
        if (points_[static_cast<size_t>(index)]->IsUsable(requireStored))
            return points_[static_cast<size_t>(index)].get();
    return nullptr;
}

t_xyval* t_xycollection::PrevUsable(int& index, int lowest, bool requireStored) const {
    if (lowest < 0) lowest = 0;
    // When nothing qualifies, index ends at lowest − 1.
    if (index > Count() - 1) index = Count() - 1;
    for (; index >= lowest; --index)
        if (points_[static_cast<size_t>(index)]->IsUsable(requireStored))
            return points_[static_cast<size_t>(index)].get();
    return nullptr;
}

// --- statistics and lines ---

bool t_xycollection::CoordinateStatistics(int coordinate, int from, int to,
                                          t_statistics* statistics, bool requireStored) const {
    if (!statistics || coordinate < 1 || coordinate > dimension_) return false;
    ClipRange(from, to);
    // Positions handed to take are 1-based, matching from..to.
    return AccumulateStatistics(*statistics, [&](auto take) {
        for (int i = from; i <= to; ++i) {
            const t_xyval& p = *points_[static_cast<size_t>(i - 1)];
            if (p.IsUsable(requireStored)) take(p.Coordinate(coordinate), i);
        }
    });
}

t_sums t_xycollection::Sums(int from, int to, bool requireStored) const {
    ClipRange(from, to);
    t_sums s;
    for (int i = from; i <= to; ++i) {
        const t_xyval& p = *points_[static_cast<size_t>(i - 1)];
        // The same filter as CoordinateStatistics, so the counts of both agree for one range.
        if (!p.IsUsable(requireStored)) continue;
        const long double x = p.x, y = p.y;
        ++s.count;
        s.x += x;
        s.y += y;
        s.xy += x * y;
        s.xx += x * x;
    }
    return s;
}

std::optional<t_line> t_xycollection::Regression(int from, int to, double threshold,
                                                 bool requireStored) const {
    t_statistics sx, sy;
    CoordinateStatistics(t_xyval::CoordinateNumber::X, from, to, &sx, requireStored);
    CoordinateStatistics(t_xyval::CoordinateNumber::Y, from, to, &sy, requireStored);
    // sx.count and sx.deviation decide whether x has spread; with one point or equal x the slope
    // is undefined.
    if (sx.count <= 1 || sx.deviation == 0.0) return std::nullopt;
    const t_sums s = Sums(from, to, requireStored);
    const long double n = s.count;
    // Σx² − (Σx)²/n; for x = 1,2,3 that is 14 − 36/3 = 2.
    const long double denominator = s.xx - s.x * s.x / n;
    if (!(denominator > 0.0L)) return std::nullopt; // cannot happen with a deviation above 0
    // For y = 2,4,6 on those x: (28 − 6·12/3)/2 = 2, and the intercept below is 4 − 2·2 = 0.
    long double slope = (s.xy - s.x * s.y / n) / denominator;
    if (std::fabs(slope) < threshold) slope = 0.0L;
    t_line line;
    line.slope = static_cast<double>(slope);
    // Uses the means from the two statistics passes rather than the sums.
    line.intercept = static_cast<double>(static_cast<long double>(sy.mean) - slope * sx.mean);
    return line;
}

std::optional<t_line> t_xycollection::EndPointLine() const {
    int first = 0, last = Count() - 1;
    const t_xyval* a = NextUsable(first, -1, true);
    const t_xyval* b = PrevUsable(last, 0, true);
    if (!a || !b || first == last) return std::nullopt;
    return LineThroughPoints(a->x, a->y, b->x, b->y);
}

std::optional<t_line> t_xycollection::MinimumZoneLine(int mode, int decimals) const {
    int i = 0;
    const t_xyval* pi = NextUsable(i, -1, true);
    if (!pi) return std::nullopt;
    std::uint32_t range = 0;
    // range starts at 0 and is passed to every later progress report.
    ReportProgress(this, pcQueryRange, range);
    const int count = Count();
    std::optional<t_line> best;
    while (pi) {
        int j = i + 1;
        // j always starts after i, so each pair of usable points is tried once.
        for (const t_xyval* pj = NextUsable(j, -1, true); pj; ++j, pj = NextUsable(j, -1, true)) {
            const std::optional<t_line> line = LineThroughPoints(pi->x, pi->y, pj->x, pj->y);
            if (!line) continue; // i and j share x: no line through them
            // The residuals ApplyLine(-slope, -intercept) would leave on a work copy, with
            // points i and j set to exactly 0 (the same arithmetic, without the copy).
            const double slope = -line->slope, intercept = -line->intercept;
            bool above = false, below = false;
            double largest = 0.0;
            for (int k = 0; k < count; ++k) {
                const t_xyval& p = *points_[static_cast<size_t>(k)];
                if (!p.IsUsable(true)) continue;
                // Forcing the two defining points to 0 keeps rounding from leaving them just above
                // or below the line and spoiling the one-side test.
                const double r = (k == i || k == j) ? 0.0 : p.y + intercept + slope * p.x;
                above = above || r > 0.0;
                below = below || r < 0.0;
                largest = std::max(largest, std::fabs(r));
            }
            // A line with points on both sides cannot bound them and is skipped.
            if (above && below) continue;
            // Strict comparison keeps the earliest pair when zones tie.
            if (!best || largest < best->zone) {
                best = *line;
                best->zone = largest;
            }
        }
        ++i;
        pi = NextUsable(i, -1, true);
        // Fraction of start indexes done, i over the full count including unusable points.
        if (pi) ReportProgress(this, pcPosition, range, static_cast<double>(i) / count);
    }
    ReportProgress(this, pcPosition, range, 1.0);
    if (best && mode == 1) {
        std::unique_ptr<t_xycollection> work = CloneEmpty();
        CopyTo(*work);
        // Residuals y − (slope × x + intercept) over the whole range on the copy, leaving this
        // collection unchanged.
        work->ApplyLine(1, -1, -best->slope, -best->intercept);
        work->RoundY(decimals);
        double smallest = 100000000.0;
        for (const auto& p : work->points_)
            if (p->IsUsable(true)) smallest = std::min(smallest, p->y);
        // Raising the intercept by the smallest rounded residual makes that point's residual 0, so
        // the line touches the lowest rounded point.
        best->intercept += smallest;
    }
    return best;
}

void t_xycollection::ApplyLine(int from, int to, double slope, double intercept) {
    ClipRange(from, to);
    for (int i = from; i <= to; ++i) {
        t_xyval& p = *points_[static_cast<size_t>(i - 1)];
        // Only validity is checked here, not the stored bit that the usable tests can require.
        if (p.IsValid()) p.y = p.y + intercept + slope * p.x;
    }
}

void t_xycollection::RoundY(int decimals) {
    if (decimals < 0) return;
    for (auto& p : points_)
        p->y = ParseNumber(FormatNumber(decimals, p->y), p->y);
}
