#include "platform/qt/qtcanvas.h"

#include "platform/qt/textcodec.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace platform::qt {

namespace {

QColor colourOf(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

Qt::PenStyle styleOf(PenStyle style) {
    switch (style) {
    case PenStyle::Dash:
        return Qt::DashLine;
    case PenStyle::Dot:
        return Qt::DotLine;
    case PenStyle::DashDot:
        return Qt::DashDotLine;
    case PenStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case PenStyle::Clear:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

bool isSymbolFont(const std::string& name) {
    return QString::fromStdString(name).compare(QStringLiteral("Symbol"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The fonts the stored settings name are the usual office fonts; Liberation's are metric
// twins of them and are what a Linux machine has.
QString familyOf(const std::string& name) {
    if (name == "Arial" || name == "Helvetica" || name == "MS Sans Serif")
        return QStringLiteral("Liberation Sans");
    if (name == "Times New Roman") return QStringLiteral("Liberation Serif");
    if (name == "Courier New" || name == "Courier") return QStringLiteral("Liberation Mono");
    if (isSymbolFont(name)) return QStringLiteral("Liberation Sans");
    return toQString(name);
}

namespace {

// Texts in the symbol font are byte codes of that font; Linux has no such font, so the
// characters captions use from it are written as their Unicode equivalents.
QString symbolText(const std::string& bytes) {
    QString text;
    for (unsigned char c : bytes) {
        switch (c) {
        case 0xAC:
            text += QChar(0x2190);
            break; // arrows left, up, right, down
        case 0xAD:
            text += QChar(0x2191);
            break;
        case 0xAE:
            text += QChar(0x2192);
            break;
        case 0xAF:
            text += QChar(0x2193);
            break;
        case 0xB0:
            text += QChar(0x00B0);
            break; // degree
        case 0xB1:
            text += QChar(0x00B1);
            break; // plus-minus
        case 0xB4:
            text += QChar(0x00D7);
            break; // times
        default:
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                // Greek letters sit on the Latin ones (a α, b β, s σ, D Δ …).
                static const char16_t lower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
                static const char16_t upper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
                text += QChar(c >= 'a' ? lower[c - 'a'] : upper[c - 'A']);
            } else {
                text += toQString(std::string(1, static_cast<char>(c)));
            }
        }
    }
    return text;
}

QPolygon polygonOf(std::span<const CanvasPoint> points) {
    QPolygon polygon(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    return polygon;
}

// Rectangles have exclusive right and bottom edges; QPainter outlines inclusive ones.
QRect outlineOf(const CanvasRect& rect) {
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

} // namespace

QtCanvas::QtCanvas(QPainter& painter) : painter_(painter) {
    SetPen(pen_);
    SetBrush(brush_);
    SetFont(font_);
}

void QtCanvas::SetPen(const CanvasPen& pen) {
    pen_ = pen;
    QPen qpen(colourOf(pen.colour));
    qpen.setStyle(styleOf(pen.style));
    // On a raster device a one-pixel pen is the device's cosmetic line, which Qt draws on its
    // fastest path with the same pixels; printers and PDF keep a real width of one pixel.
    const bool raster =
        painter_.paintEngine() && painter_.paintEngine()->type() == QPaintEngine::Raster;
    qpen.setWidth(raster && pen.width == 1 ? 0 : std::max(pen.width, 0));
    qpen.setCapStyle(Qt::SquareCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(qpen);
}

void QtCanvas::SetBrush(const CanvasBrush& brush) {
    brush_ = brush;
    painter_.setBrush(brush.solid ? QBrush(colourOf(brush.colour)) : QBrush(Qt::NoBrush));
}

void QtCanvas::SetFont(const CanvasFont& font) {
    font_ = font;
    QFont qfont(familyOf(font.name));
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.points * 96.0 / 72.0))));
    qfont.setBold((font.style & CanvasFont::Bold) != 0);
    qfont.setItalic((font.style & CanvasFont::Italic) != 0);
    qfont.setUnderline((font.style & CanvasFont::Underline) != 0);
    qfont.setStrikeOut((font.style & CanvasFont::StrikeOut) != 0);
    painter_.setFont(qfont);
    metrics_.reset();
}

const QFontMetrics& QtCanvas::metrics() const {
    // A widget may set the painter's font itself between two texts of the canvas.
    if (!metrics_ || metricsFont_ != painter_.font()) {
        metricsFont_ = painter_.font();
        metrics_.emplace(metricsFont_);
        advances_ = &advancesByFont_[metricsFont_];
    }
    return *metrics_;
}

int QtCanvas::advance(const QString& text) const {
    const QFontMetrics& fontMetrics = metrics();
    if (const auto known = advances_->constFind(text); known != advances_->cend()) return *known;
    // A page of distinct texts must not grow the table without bound.
    constexpr qsizetype kMaxKept = 4096;
    if (advances_->size() >= kMaxKept) advances_->clear();
    const int width = fontMetrics.horizontalAdvance(text);
    advances_->insert(text, width);
    return width;
}

void QtCanvas::Line(int x1, int y1, int x2, int y2) {
    painter_.drawLine(x1, y1, x2, y2);
}

// A chart of a long measurement hands over tens of thousands of one-pixel line segments; on a
// picture in memory they are set pixel by pixel here (the same Bresenham lines the device
// draws for a thin solid pen), several times faster than through the painter. Any other case
// (a window, a printer, thick or patterned pens, antialiasing, a turned or scaled painter, a
// clip that is no rectangle) goes the painter's way.
bool QtCanvas::drawPixelsDirectly(std::span<const CanvasPoint> points) {
    if (pen_.style != PenStyle::Solid || pen_.width > 1) return false;
    auto* image = dynamic_cast<QImage*>(painter_.device());
    if (!image || image->devicePixelRatio() != 1.0 ||
        painter_.renderHints().testFlag(QPainter::Antialiasing) ||
        painter_.worldTransform().type() != QTransform::TxNone ||
        painter_.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    QRect clip = image->rect();
    if (painter_.hasClipping()) {
        const QRegion region = painter_.clipRegion();
        if (region.rectCount() != 1) return false;
        clip &= region.boundingRect();
    }
    const std::uint32_t bgr = pen_.colour;
    const QRgb colour = qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                             static_cast<int>((bgr >> 16) & 0xFF));
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    auto plot = [&](int x, int y) {
        if (clip.contains(x, y)) reinterpret_cast<QRgb*>(bits + y * stride)[x] = colour;
    };
    for (size_t i = 1; i < points.size(); ++i) {
        int x = points[i - 1].x, y = points[i - 1].y;
        const int x1 = points[i].x, y1 = points[i].y;
        const int dx = std::abs(x1 - x), sx = x < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y), sy = y < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            plot(x, y);
            if (x == x1 && y == y1) break;
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y += sy;
            }
        }
    }
    return true;
}

void QtCanvas::Polyline(std::span<const CanvasPoint> points) {
    if (points.size() < 2 || drawPixelsDirectly(points)) return;
    painter_.drawPolyline(polygonOf(points));
}

void QtCanvas::Polygon(std::span<const CanvasPoint> points) {
    if (points.size() >= 2) painter_.drawPolygon(polygonOf(points));
}

void QtCanvas::Rectangle(const CanvasRect& rect) {
    if (!rect.IsEmpty()) painter_.drawRect(outlineOf(rect));
}

void QtCanvas::Ellipse(const CanvasRect& rect) {
    if (!rect.IsEmpty()) painter_.drawEllipse(outlineOf(rect));
}

void QtCanvas::FillRect(const CanvasRect& rect, std::uint32_t colour) {
    if (!rect.IsEmpty())
        painter_.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()),
                          colourOf(colour));
}

void QtCanvas::Pixel(int x, int y, std::uint32_t colour) {
    painter_.fillRect(QRect(x, y, 1, 1), colourOf(colour));
}

QString QtCanvas::textOf(std::string_view text) const {
    return isSymbolFont(font_.name) ? symbolText(std::string(text)) : toQString(std::string(text));
}

void QtCanvas::Text(int x, int y, std::string_view text, TextAlign align, TextBaseline baseline) {
    const QString qtext = textOf(text);
    const int width = align == TextAlign::Left ? 0 : advance(qtext);
    const int height = metrics().height();
    const int dx = align == TextAlign::Left ? 0 : align == TextAlign::Centre ? -width / 2 : -width;
    const int dy = baseline == TextBaseline::Top      ? 0
                   : baseline == TextBaseline::Middle ? -height / 2
                                                      : -height;
    const QPen pen = painter_.pen();
    painter_.setPen(colourOf(font_.colour));
    if (font_.angleDegrees == 0) {
        painter_.drawText(x + dx, y + dy + metrics().ascent(), qtext);
    } else {
        painter_.save();
        painter_.translate(x, y);
        painter_.rotate(-font_.angleDegrees);
        painter_.drawText(dx, dy + metrics().ascent(), qtext);
        painter_.restore();
    }
    painter_.setPen(pen);
}

CanvasSize QtCanvas::TextExtent(std::string_view text) const {
    return {advance(textOf(text)), metrics().height()};
}

void QtCanvas::Bitmap(const CanvasRect& target, int width, int height,
                      std::span<const std::uint32_t> pixels) {
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4,
                       QImage::Format_ARGB32);
    painter_.drawImage(QRect(target.left, target.top, target.Width(), target.Height()), image);
}

void QtCanvas::SetClip(const CanvasRect& rect) {
    painter_.setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

void QtCanvas::ClearClip() {
    painter_.setClipping(false);
}

} // namespace platform::qt
