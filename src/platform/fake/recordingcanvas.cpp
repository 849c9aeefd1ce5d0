#include "platform/fake/recordingcanvas.h"

#include <cmath>

namespace platform::fake {

RecordingCanvas::Call& RecordingCanvas::add(Op op) {
    Call& call = calls_.emplace_back();
    call.op = op;
    call.pen = pen_;
    call.brush = brush_;
    call.font = font_;
    call.clip = clip_;
    return call;
}

void RecordingCanvas::Line(int x1, int y1, int x2, int y2) {
    add(Op::Line).points = {{x1, y1}, {x2, y2}};
}

void RecordingCanvas::Polyline(std::span<const CanvasPoint> points) {
    add(Op::Polyline).points.assign(points.begin(), points.end());
}

void RecordingCanvas::Polygon(std::span<const CanvasPoint> points) {
    add(Op::Polygon).points.assign(points.begin(), points.end());
}

void RecordingCanvas::Rectangle(const CanvasRect& rect) {
    add(Op::Rectangle).points = {{rect.left, rect.top}, {rect.right, rect.bottom}};
}

void RecordingCanvas::Ellipse(const CanvasRect& rect) {
    add(Op::Ellipse).points = {{rect.left, rect.top}, {rect.right, rect.bottom}};
}

void RecordingCanvas::FillRect(const CanvasRect& rect, std::uint32_t colour) {
    Call& call = add(Op::FillRect);
    call.points = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    call.colour = colour;
}

void RecordingCanvas::Pixel(int x, int y, std::uint32_t colour) {
    Call& call = add(Op::Pixel);
    call.points = {{x, y}};
    call.colour = colour;
}

void RecordingCanvas::Text(int x, int y, std::string_view text, TextAlign align,
                           TextBaseline baseline) {
    Call& call = add(Op::Text);
    call.points = {{x, y}};
    call.text = std::string(text);
    call.align = align;
    call.baseline = baseline;
}

CanvasSize RecordingCanvas::TextExtent(std::string_view text) const {
    const double pixels = font_.points * 4.0 / 3.0;
    return {static_cast<int>(std::lround(0.6 * pixels * static_cast<double>(text.size()))),
            static_cast<int>(std::lround(1.25 * pixels))};
}

void RecordingCanvas::Bitmap(const CanvasRect& target, int, int, std::span<const std::uint32_t>) {
    add(Op::Bitmap).points = {{target.left, target.top}, {target.right, target.bottom}};
}

std::vector<std::string> RecordingCanvas::Texts() const {
    std::vector<std::string> texts;
    for (const Call& call : calls_)
        if (call.op == Op::Text) texts.push_back(call.text);
    return texts;
}

} // namespace platform::fake
