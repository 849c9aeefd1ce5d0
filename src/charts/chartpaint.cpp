// How the chart objects draw themselves inside a chart frame.
#include "charts/grafikdaten.h"
#include "charts/gridobject.h"
#include "charts/lineargraph.h"
#include "charts/messgraph.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::Canvas;
using platform::CanvasPoint;

namespace {

// The plot in axis pixels: x to the right from the left end of X, y upwards from the bottom
// of Y.
struct Plot {
    double width = 0, height = 0;
    int left = 0, bottom = 0;
    // x and y are inside the plot or cut to its edge, so they fit an int.
    CanvasPoint ToCanvas(double x, double y) const {
        return {left + static_cast<int>(std::floor(x + 0.5)),
                bottom - static_cast<int>(std::floor(y + 0.5))};
    }
};

Plot plotOf(const t_2dgrafikdaten& frame) {
    Plot plot;
    plot.width = frame.xAxis.GetIntParam(t_grafikachse::Length);
    plot.height = frame.yAxis.GetIntParam(t_grafikachse::Length);
    plot.left = frame.Position(t_2dgrafikdaten::XLeft);
    plot.bottom = frame.Position(t_2dgrafikdaten::YBottom);
    return plot;
}

bool inside(const Plot& plot, double x, double y) {
    return x >= -0.5 && x <= plot.width + 0.5 && y >= -0.5 && y <= plot.height + 0.5;
}

// Cuts the segment a–b to the plot (Liang–Barsky). False when nothing of it is inside.
bool clipSegment(const Plot& plot, double& ax, double& ay, double& bx, double& by) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax, plot.width - ax, ay, plot.height - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
    }
    const double nax = ax + t0 * dx, nay = ay + t0 * dy;
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax = nax;
    ay = nay;
    return true;
}

// Collects one polyline in canvas points. With the reduction on, the points that fall into
// one pixel column are cut to the first, the lowest, the highest and the last of them (in the
// order they came): the lines between them cover the same pixels as the full run, since every
// segment inside one column lies between its lowest and highest point.
class PolylineBuilder {
public:
    PolylineBuilder(Canvas& canvas, bool reduce) : canvas_(canvas), reduce_(reduce) {}
    ~PolylineBuilder() { Finish(); }

    void Add(CanvasPoint p) {
        if (!reduce_) {
            if (points_.empty() || points_.back() != p) points_.push_back(p);
            return;
        }
        if (columnCount_ > 0 && p.x == column_.first.x) {
            if (p.y < column_.low.y) column_.low = p, lowOrder_ = columnCount_;
            if (p.y > column_.high.y) column_.high = p, highOrder_ = columnCount_;
            column_.last = p;
            ++columnCount_;
            return;
        }
        flushColumn();
        column_ = {p, p, p, p};
        lowOrder_ = highOrder_ = 0;
        columnCount_ = 1;
    }

    // Ends the polyline: what was collected goes to the canvas.
    void Finish() {
        flushColumn();
        if (points_.size() >= 2)
            canvas_.Polyline(points_);
        else if (points_.size() == 1)
            canvas_.Line(points_[0].x, points_[0].y, points_[0].x, points_[0].y);
        points_.clear();
    }

private:
    struct Column {
        CanvasPoint first, low, high, last;
    };
    void push(CanvasPoint p) {
        if (points_.empty() || points_.back() != p) points_.push_back(p);
    }
    void flushColumn() {
        if (columnCount_ == 0) return;
        const Column& c = column_;
        // Segments inside one column are vertical: the run must cover lowest … highest and
        // go from the first point to the last. When the first or the last point is itself an
        // extreme, a single turn at the other extreme does that.
        const bool lowAtEnd = c.first.y == c.low.y || c.last.y == c.low.y;
        const bool highAtEnd = c.first.y == c.high.y || c.last.y == c.high.y;
        push(c.first);
        if (lowAtEnd) {
            push(c.high);
        } else if (highAtEnd) {
            push(c.low);
        } else if (lowOrder_ <= highOrder_) {
            push(c.low);
            push(c.high);
        } else {
            push(c.high);
            push(c.low);
        }
        push(c.last);
        columnCount_ = 0;
    }

    Canvas& canvas_;
    bool reduce_;
    std::vector<CanvasPoint> points_;
    Column column_{};
    int columnCount_ = 0;
    int lowOrder_ = 0, highOrder_ = 0;
};

void drawMarker(Canvas& canvas, CanvasPoint p, int style, int size, int fill) {
    const platform::CanvasBrush old = canvas.Brush();
    const bool filled = fill != kColourNone;
    canvas.SetBrush({filled, static_cast<std::uint32_t>(fill) & 0xFFFFFFu});
    const int s = size;
    switch (style) {
    case 0:
        canvas.Pixel(p.x, p.y, canvas.Pen().colour);
        break;
    case 1:
        canvas.Line(p.x - s, p.y - s, p.x + s + 1, p.y + s + 1);
        canvas.Line(p.x - s, p.y + s, p.x + s + 1, p.y - s - 1);
        break;
    case 2:
        canvas.Rectangle({p.x - s, p.y - s, p.x + s + 1, p.y + s + 1});
        break;
    case 3:
        canvas.Line(p.x - s, p.y, p.x + s + 1, p.y);
        canvas.Line(p.x, p.y - s, p.x, p.y + s + 1);
        break;
    case 4: {
        const CanvasPoint triangle[3] = {{p.x, p.y - s}, {p.x + s, p.y + s}, {p.x - s, p.y + s}};
        canvas.Polygon(triangle);
        break;
    }
    default:
        canvas.Ellipse({p.x - s, p.y - s, p.x + s + 1, p.y + s + 1});
        break;
    }
    canvas.SetBrush(old);
}

} // namespace

void t_2dgrafikobject::DrawOn(Canvas&, const t_2dgrafikdaten&) const {}

void t_messgraph::DrawMarkerAt(Canvas& canvas, int x, int y) const {
    if (MarkerStyle() == 0) return;
    const platform::CanvasToolsSaver saved(canvas);
    const int fill = fillMarkersWithPen ? static_cast<int>(canvas.Pen().colour) : MarkerFill();
    platform::CanvasPen pen = canvas.Pen();
    pen.style = platform::PenStyle::Solid;
    pen.width = 1;
    canvas.SetPen(pen);
    drawMarker(canvas, {x, y}, MarkerStyle(), MarkerSize(), fill);
}

void t_2dgrafikobject::Points(std::vector<t_grafikpoint>& points) const {
    const int count = PointCount();
    points.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        points[static_cast<size_t>(i)] = Point(i).value_or(t_grafikpoint{});
}

// ---------------------------------------------------------------------------------------------

void t_gridobject::DrawOn(Canvas& canvas, const t_2dgrafikdaten& frame) const {
    const Plot plot = plotOf(frame);
    // The distance of lines along one axis: 0 switches the direction off.
    auto distanceOf = [&](int which) {
        const t_2dgrafikachse& axis = frame.Axis(which);
        if (distance_[which] == 0) return 0.0;
        switch (distanceMode_[which]) {
        case 0:
            return axis.StepValue();
        case 1:
            return axis.StepValue() * axis.GetIntParam(t_grafikachse::DivisionsPerLabel);
        default:
            return distance_[which];
        }
    };
    // The pixels of the lines along one axis, in ascending order, without the axis line
    // itself while the other axis is drawn there.
    auto positions = [&](int which) {
        std::vector<int> pixels;
        const t_2dgrafikachse& axis = frame.Axis(which);
        double d = std::abs(distanceOf(which));
        if (!(d > 0) || !axis.IsLinear() || !std::isfinite(d)) return pixels;
        // Lines closer than two pixels would paint the plot over; a grid that dense shows
        // nothing a reader could use.
        if (d * std::abs(axis.PixelsPerUnit()) < 2) return pixels;
        d = std::copysign(d, axis.StepValue());
        const double v0 = axis.ValueAtPixelZero();
        const double anchor = axis.TickAnchor();
        const double length = axis.GetIntParam(t_grafikachse::Length);
        const t_2dgrafikachse& other = frame.Axis(1 - which);
        const int axisPixel =
            frame.Position(which == 0 ? t_2dgrafikdaten::CrossX : t_2dgrafikdaten::CrossY) +
            (which == 0 ? -1 : 1) * other.GetIntParam(t_2dgrafikachse::AxisShift);
        double frac = std::fmod(anchor / d, 1.0);
        double v = (frac + std::trunc(v0 / d) - 1) * d;
        int previous = -1;
        for (int guard = 0; guard < 100000; ++guard, v += d) {
            int pixel = 0;
            if (!axis.ValueToPixel(v, pixel)) break;
            if (pixel > length) break;
            if (pixel >= 0 && pixel != previous) {
                if (!(other.IsVisible() && pixel == axisPixel)) pixels.push_back(pixel);
                previous = pixel;
            }
        }
        return pixels;
    };
    const std::vector<int> xs = positions(0);
    const std::vector<int> ys = positions(1);
    const int top = plot.bottom - static_cast<int>(plot.height);
    const int right = plot.left + static_cast<int>(plot.width);
    if (showMode_ == 0) {
        for (int x : xs)
            canvas.Line(plot.left + x, top, plot.left + x, plot.bottom);
        for (int y : ys)
            canvas.Line(plot.left, plot.bottom - y, right, plot.bottom - y);
        return;
    }
    platform::CanvasPen solid = canvas.Pen();
    solid.style = platform::PenStyle::Solid;
    canvas.SetPen(solid);
    for (int x : xs) {
        for (int y : ys) {
            const int cx = plot.left + x, cy = plot.bottom - y;
            if (showMode_ == 1) {
                canvas.Pixel(cx, cy, solid.colour);
            } else {
                canvas.Line(cx - 3, cy, cx + 4, cy);
                canvas.Line(cx, cy - 3, cx, cy + 4);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

void t_lineargraph::DrawOn(Canvas& canvas, const t_2dgrafikdaten& frame) const {
    const Plot plot = plotOf(frame);
    if (vertical_) {
        double x = 0;
        if (!frame.xAxis.ValueToPixelExact(intercept_, x) || x < 0 || x > plot.width) return;
        const CanvasPoint a = plot.ToCanvas(x, 0), b = plot.ToCanvas(x, plot.height);
        canvas.Line(a.x, a.y, b.x, b.y);
        return;
    }
    if (!frame.yAxis.IsLinear() && slope_ != 0) return;
    // The line through the values at both ends of the X axis, clipped to the plot.
    const double x0 = frame.xAxis.PixelToValue(0);
    const double x1 = frame.xAxis.PixelToValue(plot.width);
    double ax = 0, ay = 0, bx = 0, by = 0;
    if (!frame.xAxis.ValueToPixelExact(x0, ax) || !frame.xAxis.ValueToPixelExact(x1, bx) ||
        !frame.yAxis.ValueToPixelExact(intercept_ + slope_ * x0, ay) ||
        !frame.yAxis.ValueToPixelExact(intercept_ + slope_ * x1, by))
        return;
    if (frame.xAxis.IsLinear() || slope_ == 0) {
        if (!clipSegment(plot, ax, ay, bx, by)) return;
        const CanvasPoint a = plot.ToCanvas(ax, ay), b = plot.ToCanvas(bx, by);
        canvas.Line(a.x, a.y, b.x, b.y);
        return;
    }
    // On a logarithmic X axis the line is a curve: drawn through one point per pixel column.
    PolylineBuilder line(canvas, false);
    for (int px = 0; px <= static_cast<int>(plot.width); ++px) {
        double y = 0;
        if (!frame.yAxis.ValueToPixelExact(intercept_ + slope_ * frame.xAxis.PixelToValue(px), y) ||
            y < 0 || y > plot.height) {
            line.Finish();
            continue;
        }
        line.Add(plot.ToCanvas(px, y));
    }
}

// ---------------------------------------------------------------------------------------------

void t_messgraph::DrawOn(Canvas& canvas, const t_2dgrafikdaten& frame) const {
    if (!IsActive()) return;
    const Plot plot = plotOf(frame);
    // One buffer for every curve of a chart: painting allocates nothing once it has grown.
    thread_local std::vector<t_grafikpoint> points;
    Points(points);
    const int count = static_cast<int>(points.size());
    // Each valid point in axis pixels, or nothing for a point the axes cannot show.
    auto pixelsOf = [&](int index, double& px, double& py) {
        const t_grafikpoint& p = points[static_cast<size_t>(index)];
        if (!p.valid) return false;
        return frame.xAxis.ValueToPixelExact(p.x * xFactor, px) &&
               frame.yAxis.ValueToPixelExact(p.y * yFactor, py);
    };
    const int penWidth = Pen() ? Pen()->width : 1;
    if (penWidth > 0) {
        PolylineBuilder line(canvas, reducePerPixel && count > plot.width);
        bool havePrevious = false;
        double prevX = 0, prevY = 0;
        bool previousInside = false;
        for (int i = 0; i < count; ++i) {
            double x = 0, y = 0;
            if (!pixelsOf(i, x, y)) {
                if (breakAtInvalid && havePrevious) {
                    line.Finish();
                    havePrevious = false;
                }
                continue;
            }
            const bool here = inside(plot, x, y);
            if (havePrevious) {
                double ax = prevX, ay = prevY, bx = x, by = y;
                if (previousInside && here) {
                    line.Add(plot.ToCanvas(x, y));
                } else if (clipSegment(plot, ax, ay, bx, by)) {
                    // The part inside: a new run starts where the segment enters the plot.
                    if (!previousInside) {
                        line.Finish();
                        line.Add(plot.ToCanvas(ax, ay));
                    }
                    line.Add(plot.ToCanvas(bx, by));
                    if (!here) line.Finish();
                } else {
                    line.Finish();
                }
            } else if (here) {
                line.Add(plot.ToCanvas(x, y));
            }
            havePrevious = true;
            previousInside = here;
            prevX = x;
            prevY = y;
        }
    }
    const bool markersApart = [&] {
        if (MarkerStyle() == 0) return false;
        int shown = 0;
        for (int i = 0; i < count; ++i) {
            double x = 0, y = 0;
            if (pixelsOf(i, x, y) && inside(plot, x, y)) ++shown;
        }
        return shown * (2 * MarkerSize() + 3) <= plot.width;
    }();
    if (penWidth == 0 || (MarkerStyle() != 0 && markersApart) || count == 1) {
        const int fill = fillMarkersWithPen ? static_cast<int>(canvas.Pen().colour) : MarkerFill();
        platform::CanvasPen pen = canvas.Pen();
        pen.style = platform::PenStyle::Solid;
        pen.width = 1;
        canvas.SetPen(pen);
        for (int i = 0; i < count; ++i) {
            double x = 0, y = 0;
            if (!pixelsOf(i, x, y) || !inside(plot, x, y)) continue;
            drawMarker(canvas, plot.ToCanvas(x, y), MarkerStyle(), MarkerSize(), fill);
        }
    }
    if (showName && !name.empty()) {
        for (int i = count - 1; i >= 0; --i) {
            double x = 0, y = 0;
            if (!pixelsOf(i, x, y)) continue;
            if (!inside(plot, x, y)) break;
            const CanvasPoint p = plot.ToCanvas(x, y);
            const platform::CanvasSize size = canvas.TextExtent(name);
            const int left =
                (labelOptions & 2) ? p.x + labelOffsetX - size.width : p.x + labelOffsetX;
            const int top = p.y + labelOffsetY;
            if (labelOptions & 1) {
                const platform::CanvasBrush old = canvas.Brush();
                canvas.SetBrush({false, 0});
                canvas.Rectangle({left - 2, top - 1, left + size.width + 2, top + size.height + 1});
                canvas.SetBrush(old);
            }
            canvas.Text(left, top, name, platform::TextAlign::Left, platform::TextBaseline::Top);
            break;
        }
    }
}
