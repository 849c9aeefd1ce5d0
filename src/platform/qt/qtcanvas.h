#pragma once
#include "platform/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>

#include <optional>
#include <string>

class QPainter;
class QString;

namespace platform::qt {

// The family a font name of the stored settings is drawn with on this machine.
QString familyOf(const std::string& name);

// The canvas over a QPainter, so the same drawing paints a widget, a QImage, an SVG picture
// or a PDF page. Font sizes are taken at 96 pixels per inch whatever the device says, so a
// chart laid out in pixels looks the same in every output.
class QtCanvas : public Canvas {
public:
    // The painter must be active and outlive the canvas.
    explicit QtCanvas(QPainter& painter);

    void SetPen(const CanvasPen& pen) override;
    void SetBrush(const CanvasBrush& brush) override;
    void SetFont(const CanvasFont& font) override;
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
    void SetClip(const CanvasRect& rect) override;
    void ClearClip() override;

private:
    QString textOf(std::string_view text) const;
    // Lines straight into a picture's pixels: see Polyline.
    bool drawPixelsDirectly(std::span<const CanvasPoint> points);
    // The metrics of the painter's font, built once per font: a report page draws thousands
    // of table cells in the same font, and building them per text was most of its time.
    const QFontMetrics& metrics() const;
    // The width of a text in the current font. Measuring shapes the text, as drawing does
    // again; the cell texts of a report's tables repeat ("0.3", "-1.2", …), so their widths are
    // kept per font and measured once.
    int advance(const QString& text) const;

    QPainter& painter_;
    CanvasPen pen_;
    CanvasBrush brush_;
    CanvasFont font_;
    mutable QFont metricsFont_;
    mutable std::optional<QFontMetrics> metrics_;
    // Widths per font; `advances_` is the table of the current font.
    mutable QHash<QFont, QHash<QString, int>> advancesByFont_;
    mutable QHash<QString, int>* advances_ = nullptr;
};

} // namespace platform::qt
