#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Everything the program draws (charts, report pages, captions) goes through this canvas, so
// one drawing routine serves a window, a picture, a printer and a PDF page. Coordinates are
// device pixels, y growing downwards; colours are 0x00BBGGRR values; text is the program's
// single-byte text.

struct CanvasPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

// Right and bottom are exclusive, as for every rectangle of the program.
struct CanvasRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

struct CanvasSize {
    int width = 0;
    int height = 0;
};

enum class PenStyle { Solid = 0, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };

struct CanvasPen {
    PenStyle style = PenStyle::Solid;
    int width = 1; // 0 draws the thinnest line the device has
    std::uint32_t colour = 0x000000;
    friend bool operator==(const CanvasPen&, const CanvasPen&) = default;
};

struct CanvasBrush {
    bool solid = true; // false: shapes are not filled
    std::uint32_t colour = 0xFFFFFF;
    friend bool operator==(const CanvasBrush&, const CanvasBrush&) = default;
};

struct CanvasFont {
    static constexpr int Bold = 1;
    static constexpr int Italic = 2;
    static constexpr int Underline = 4;
    static constexpr int StrikeOut = 8;

    std::string name = "Arial";
    int points = 8;
    std::uint32_t colour = 0x000000;
    int style = 0;        // the bits above
    int angleDegrees = 0; // counter-clockwise; 90 writes upwards
    friend bool operator==(const CanvasFont&, const CanvasFont&) = default;
};

// Where the given point lies on the text's box.
enum class TextAlign { Left = 0, Centre = 1, Right = 2 };
enum class TextBaseline { Top = 0, Middle = 1, Bottom = 2 };

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void SetPen(const CanvasPen& pen) = 0;
    virtual void SetBrush(const CanvasBrush& brush) = 0;
    virtual void SetFont(const CanvasFont& font) = 0;
    virtual const CanvasPen& Pen() const = 0;
    virtual const CanvasBrush& Brush() const = 0;
    virtual const CanvasFont& Font() const = 0;

    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    virtual void Polyline(std::span<const CanvasPoint> points) = 0;
    // Closed, outlined with the pen and filled with the brush.
    virtual void Polygon(std::span<const CanvasPoint> points) = 0;
    virtual void Rectangle(const CanvasRect& rect) = 0;
    virtual void Ellipse(const CanvasRect& rect) = 0;
    // Fills without an outline, whatever pen and brush are set.
    virtual void FillRect(const CanvasRect& rect, std::uint32_t colour) = 0;
    virtual void Pixel(int x, int y, std::uint32_t colour) = 0;
    // The text in the font's colour, transparent, placed by the alignment at (x, y). A turned
    // font turns the text about that point.
    virtual void Text(int x, int y, std::string_view text, TextAlign align = TextAlign::Left,
                      TextBaseline baseline = TextBaseline::Top) = 0;
    // Width and height of the text's box in the current font, unturned.
    virtual CanvasSize TextExtent(std::string_view text) const = 0;
    // A picture of width × height pixels, rows from the top, 0xAARRGGBB each, scaled into the
    // rectangle.
    virtual void Bitmap(const CanvasRect& target, int width, int height,
                        std::span<const std::uint32_t> pixels) = 0;

    // Drawing is limited to the rectangle until ClearClip.
    virtual void SetClip(const CanvasRect& rect) = 0;
    virtual void ClearClip() = 0;
};

// Saves pen, brush and font on construction and puts them back on destruction.
class CanvasToolsSaver {
public:
    explicit CanvasToolsSaver(Canvas& canvas)
        : canvas_(canvas), pen_(canvas.Pen()), brush_(canvas.Brush()), font_(canvas.Font()) {}
    ~CanvasToolsSaver() {
        canvas_.SetPen(pen_);
        canvas_.SetBrush(brush_);
        canvas_.SetFont(font_);
    }
    CanvasToolsSaver(const CanvasToolsSaver&) = delete;
    CanvasToolsSaver& operator=(const CanvasToolsSaver&) = delete;

private:
    Canvas& canvas_;
    CanvasPen pen_;
    CanvasBrush brush_;
    CanvasFont font_;
};

} // namespace platform
