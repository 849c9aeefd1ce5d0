#pragma once
#include "platform/canvas.h"

#include <optional>
#include <vector>

namespace platform::fake {

// A canvas that paints nothing and keeps a list of what it was asked to draw, with the pen,
// brush, font and clip that were in force, so that tests can check drawing order, clipping
// and the geometry handed to the device. Text is measured with a fixed cell: each character
// is 0.6 × and a line 1.25 × the font size in pixels (points × 4 / 3), which is near what the
// real fonts give and independent of installed fonts.
class RecordingCanvas : public Canvas {
public:
    enum class Op { Line, Polyline, Polygon, Rectangle, Ellipse, FillRect, Pixel, Text, Bitmap };

    struct Call {
        Op op = Op::Line;
        std::vector<CanvasPoint> points; // lines: the two ends; rectangles: two corners
        std::string text;
        TextAlign align = TextAlign::Left;
        TextBaseline baseline = TextBaseline::Top;
        CanvasPen pen;
        CanvasBrush brush;
        CanvasFont font;
        std::optional<CanvasRect> clip;
        std::uint32_t colour = 0; // FillRect and Pixel
    };

    void SetPen(const CanvasPen& pen) override { pen_ = pen; }
    void SetBrush(const CanvasBrush& brush) override { brush_ = brush; }
    void SetFont(const CanvasFont& font) override { font_ = font; }
    const CanvasPen& Pen() const override { return pen_; }
    const CanvasBrush& Brush() const override { return brush_; }
    const CanvasFont& Font() const override { return font_; }

    void Line(int x1, int y1, int x2, int y2) override;
    void Polyline(std::span<const CanvasPoint> points) override;
    void Polygon(std::span<const CanvasPoint> points) override;
    void Rectangle(const CanvasRect& rect) override;
    void Ellipse(const CanvasRect& rect) override;
    void FillRect(const CanvasRect& rect, std::uint32_t colour) override;
    void Pixel(int x, int y, std::uint32_t colour) override;
    void Text(int x, int y, std::string_view text, TextAlign align, TextBaseline baseline) override;
    CanvasSize TextExtent(std::string_view text) const override;
    void Bitmap(const CanvasRect& target, int width, int height,
                std::span<const std::uint32_t> pixels) override;
    void SetClip(const CanvasRect& rect) override { clip_ = rect; }
    void ClearClip() override { clip_.reset(); }

    const std::vector<Call>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    // The texts written, in order.
    std::vector<std::string> Texts() const;

private:
    Call& add(Op op);

    CanvasPen pen_;
    CanvasBrush brush_;
    CanvasFont font_;
    std::optional<CanvasRect> clip_;
    std::vector<Call> calls_;
};

} // namespace platform::fake
