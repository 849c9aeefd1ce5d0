#include "charts/messgraph.h"

#include "values/matrix.h"
#include "values/statistics.h"
#include "values/xycollection.h"

#include <algorithm>
#include <cmath>

namespace {

// The range multiplied by a factor; a negative factor swaps the ends.
std::pair<double, double> Scaled(double low, double high, double factor) {
    const double a = low * factor, b = high * factor;
    return factor < 0 ? std::pair{b, a} : std::pair{a, b};
}

} // namespace

t_messgraph::t_messgraph(const t_pen& pen) : t_2dgrafikobject(pen) {}

void t_messgraph::Assign(const t_drawobject& other) {
    t_2dgrafikobject::Assign(other);
    const auto* graph = dynamic_cast<const t_messgraph*>(&other);
    if (!graph || graph == this) return;
    xFactor = graph->xFactor;
    yFactor = graph->yFactor;
    breakAtInvalid = graph->breakAtInvalid;
    showName = graph->showName;
    labelOptions = graph->labelOptions;
    labelOffsetX = graph->labelOffsetX;
    labelOffsetY = graph->labelOffsetY;
    markerStyle_ = graph->markerStyle_;
    markerSize_ = graph->markerSize_;
    markerFill_ = graph->markerFill_;
    fillMarkersWithPen = graph->fillMarkersWithPen;
}

std::unique_ptr<t_drawobject> t_messgraph::Clone() const {
    auto copy = std::make_unique<t_messgraph>();
    CloneInto(*copy);
    copy->CopySourceFrom(*this);
    return copy;
}

void t_messgraph::CopySourceFrom(const t_messgraph& other) {
    source_ = other.source_;
    floatX_ = other.floatX_;
    floatY_ = other.floatY_;
    doubleX_ = other.doubleX_;
    doubleY_ = other.doubleY_;
}

void t_messgraph::SetPoints(std::span<const float> x, std::span<const float> y) {
    ClearPoints();
    const size_t n = std::min(x.size(), y.size());
    floatX_ = x.first(n);
    floatY_ = y.first(n);
    source_ = 1;
}

void t_messgraph::SetPoints(std::span<const double> x, std::span<const double> y) {
    ClearPoints();
    const size_t n = std::min(x.size(), y.size());
    doubleX_ = x.first(n);
    doubleY_ = y.first(n);
    source_ = 2;
}

void t_messgraph::ClearPoints() {
    source_ = 0;
    floatX_ = {};
    floatY_ = {};
    doubleX_ = {};
    doubleY_ = {};
}

int t_messgraph::PointCount() const {
    if (source_ == 1) return static_cast<int>(floatY_.size());
    if (source_ == 2) return static_cast<int>(doubleY_.size());
    return 0;
}

bool t_messgraph::IsActive() const {
    return source_ != 0;
}

std::optional<t_grafikpoint> t_messgraph::Point(int index) const {
    if (index < 0 || index >= PointCount()) return std::nullopt;
    const auto i = static_cast<size_t>(index);
    t_grafikpoint p;
    p.x = source_ == 1 ? floatX_[i] : doubleX_[i];
    p.y = source_ == 1 ? floatY_[i] : doubleY_[i];
    p.valid = std::isfinite(p.x) && std::isfinite(p.y);
    return p;
}

int t_messgraph::Extent(Range& range, int merge) const {
    if (merge == 0) range = Range{};
    if (!IsActive()) return 0;
    int used = 0;
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    const int count = PointCount();
    for (int i = 0; i < count; ++i) {
        const auto p = Point(i);
        if (!p || !p->valid) continue;
        if (used == 0) {
            xLow = xHigh = p->x;
            yLow = yHigh = p->y;
        } else {
            xLow = std::min(xLow, p->x);
            xHigh = std::max(xHigh, p->x);
            yLow = std::min(yLow, p->y);
            yHigh = std::max(yHigh, p->y);
        }
        ++used;
    }
    if (used > 0) TakeRange(range, merge, true, xLow, xHigh, yLow, yHigh);
    return used;
}

void t_messgraph::TakeRange(Range& range, int merge, bool withX, double xLow, double xHigh,
                            double yLow, double yHigh) const {
    const auto [y0, y1] = Scaled(yLow, yHigh, yFactor);
    if (merge == 0) {
        range.yMinimum = y0;
        range.yMaximum = y1;
    } else {
        range.yMinimum = std::min(range.yMinimum, y0);
        range.yMaximum = std::max(range.yMaximum, y1);
    }
    if (!withX) return;
    const auto [x0, x1] = Scaled(xLow, xHigh, xFactor);
    if (merge == 0) {
        range.xMinimum = x0;
        range.xMaximum = x1;
    } else {
        range.xMinimum = std::min(range.xMinimum, x0);
        range.xMaximum = std::max(range.xMaximum, x1);
    }
}

bool t_messgraph::SetMarker(int style, int size, int fillColour) {
    const int oldStyle = markerStyle_, oldSize = markerSize_, oldFill = markerFill_;
    if (style >= 0 && style <= 6) markerStyle_ = style;
    if (size > 0) markerSize_ = size;
    if (fillColour >= 0) markerFill_ = fillColour;
    return markerStyle_ != oldStyle || markerSize_ != oldSize || markerFill_ != oldFill;
}

t_mwarraygraph::t_mwarraygraph(double firstX, double xIncrement)
    : firstX_(firstX), xIncrement_(xIncrement) {}

t_mwarraygraph::t_mwarraygraph(const t_messwertmatrix* matrix, int xColumn, int yColumn) {
    SetSource(matrix, xColumn, yColumn);
}

void t_mwarraygraph::Assign(const t_drawobject& other) {
    t_messgraph::Assign(other);
    const auto* graph = dynamic_cast<const t_mwarraygraph*>(&other);
    if (!graph || graph == this) return;
    caption = graph->caption;
    firstX_ = graph->firstX_;
    xIncrement_ = graph->xIncrement_;
}

std::unique_ptr<t_drawobject> t_mwarraygraph::Clone() const {
    auto copy = std::make_unique<t_mwarraygraph>();
    CloneInto(*copy);
    copy->CopySourceFrom(*this);
    copy->matrix_ = matrix_;
    copy->xColumn_ = xColumn_;
    copy->yColumn_ = yColumn_;
    copy->arrayY_ = arrayY_;
    copy->arrayX_ = arrayX_;
    copy->hasArrays_ = hasArrays_;
    return copy;
}

void t_mwarraygraph::SetArrays(std::span<const MeasuredValue> y, std::span<const MeasuredValue> x) {
    ClearSource();
    const size_t n = x.empty() ? y.size() : std::min(x.size(), y.size());
    arrayY_ = y.first(n);
    if (!x.empty()) arrayX_ = x.first(n);
    hasArrays_ = y.data() != nullptr;
}

void t_mwarraygraph::SetSource(const t_messwertmatrix* matrix, int xColumn, int yColumn) {
    ClearSource();
    matrix_ = matrix;
    xColumn_ = xColumn < 0 ? -1 : xColumn;
    yColumn_ = yColumn;
}

void t_mwarraygraph::ClearSource() {
    matrix_ = nullptr;
    xColumn_ = -1;
    yColumn_ = -1;
    arrayY_ = {};
    arrayX_ = {};
    hasArrays_ = false;
}

void t_mwarraygraph::SetXGrid(double firstX, double xIncrement) {
    firstX_ = firstX;
    xIncrement_ = xIncrement;
}

bool t_mwarraygraph::IsActive() const {
    if (hasArrays_) return true;
    if (!matrix_ || !matrix_->ColumnValues(yColumn_)) return false;
    return xColumn_ < 0 || matrix_->ColumnValues(xColumn_) != nullptr;
}

std::span<const MeasuredValue> t_mwarraygraph::YValues() const {
    if (!IsActive()) return {};
    if (hasArrays_) return arrayY_;
    return {matrix_->ColumnValues(yColumn_), static_cast<size_t>(matrix_->Rows())};
}

std::span<const MeasuredValue> t_mwarraygraph::XValues() const {
    if (!IsActive()) return {};
    if (hasArrays_) return arrayX_;
    if (xColumn_ < 0) return {};
    return {matrix_->ColumnValues(xColumn_), static_cast<size_t>(matrix_->Rows())};
}

int t_mwarraygraph::PointCount() const {
    return static_cast<int>(YValues().size());
}

std::optional<t_grafikpoint> t_mwarraygraph::Point(int index) const {
    const auto ys = YValues();
    if (index < 0 || static_cast<size_t>(index) >= ys.size()) return std::nullopt;
    const auto xs = XValues();
    const auto i = static_cast<size_t>(index);
    t_grafikpoint p;
    p.y = ys[i].Value();
    p.valid = ys[i].IsValid();
    if (xs.empty()) {
        p.x = firstX_ + index * xIncrement_;
    } else {
        p.x = xs[i].Value();
        p.valid = p.valid && xs[i].IsValid();
    }
    return p;
}

void t_mwarraygraph::Points(std::vector<t_grafikpoint>& points) const {
    const auto ys = YValues();
    const auto xs = XValues();
    points.resize(ys.size());
    for (size_t i = 0; i < ys.size(); ++i) {
        t_grafikpoint& p = points[i];
        p.y = ys[i].Value();
        p.valid = ys[i].IsValid();
        if (xs.empty()) {
            p.x = firstX_ + static_cast<double>(i) * xIncrement_;
        } else {
            p.x = xs[i].Value();
            p.valid = p.valid && xs[i].IsValid();
        }
    }
}

int t_mwarraygraph::Extent(Range& range, int merge) const {
    if (merge == 0) range = Range{};
    const auto ys = YValues();
    const int count = static_cast<int>(ys.size());
    t_statistics statistics;
    if (count == 0 || !RunStatistics(ys, 1, count, &statistics)) return 0;

    const auto xs = XValues();
    bool withX = false;
    double xLow = 0.0, xHigh = 0.0;
    if (xs.empty()) {
        withX = true;
        xLow = firstX_;
        xHigh = firstX_ + (count - 1) * xIncrement_;
        if (xHigh < xLow) std::swap(xLow, xHigh);
    } else {
        for (size_t i = 0; i < ys.size(); ++i) {
            // An x cell that is not valid holds no position, so it must not stretch the axis.
            if (!ys[i].IsValid() || !xs[i].IsValid()) continue;
            const double x = xs[i].Value();
            xLow = withX ? std::min(xLow, x) : x;
            xHigh = withX ? std::max(xHigh, x) : x;
            withX = true;
        }
    }
    TakeRange(range, merge, withX, xLow, xHigh, statistics.minimum, statistics.maximum);
    return statistics.count;
}

// ---------------------------------------------------------------------------------------------

t_generalgraph::t_generalgraph(const t_pen& pen) : t_messgraph(pen) {}

t_generalgraph::~t_generalgraph() = default;

void t_generalgraph::Assign(const t_drawobject& other) {
    t_messgraph::Assign(other);
    const auto* graph = dynamic_cast<const t_generalgraph*>(&other);
    if (!graph || graph == this) return;
    if (!graph->collection_) {
        collection_.reset();
        return;
    }
    collection_ = graph->collection_->CloneEmpty();
    graph->collection_->CopyTo(*collection_);
}

std::unique_ptr<t_drawobject> t_generalgraph::Clone() const {
    auto copy = std::make_unique<t_generalgraph>();
    CloneInto(*copy);
    return copy;
}

t_xycollection& t_generalgraph::Collection() {
    if (!collection_) collection_ = std::make_unique<t_xycollection>();
    return *collection_;
}

void t_generalgraph::ReleaseCollection() {
    collection_.reset();
}

int t_generalgraph::PointCount() const {
    return collection_ ? collection_->Count() : 0;
}

std::optional<t_grafikpoint> t_generalgraph::Point(int index) const {
    const t_xyval* p = collection_ ? collection_->ItemAt(index) : nullptr;
    if (!p) return std::nullopt;
    return t_grafikpoint{p->Coordinate(1), p->Coordinate(2), p->IsValid()};
}

int t_generalgraph::Extent(Range& range, int merge) const {
    if (merge == 0) range = Range{};
    if (!collection_) return 0;
    t_statistics xs, ys;
    const int count = collection_->Count();
    if (!collection_->CoordinateStatistics(1, 1, count, &xs, false) ||
        !collection_->CoordinateStatistics(2, 1, count, &ys, false))
        return 0;
    TakeRange(range, merge, true, xs.minimum, xs.maximum, ys.minimum, ys.maximum);
    return ys.count;
}
