#include "platform/qt/qtcanvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using platform::CanvasPoint;

// Lines in every direction and slope, through a corner and past the edges.
const std::vector<CanvasPoint> kZigZag = {{3, 3},   {40, 7},  {41, 60}, {10, 33}, {10, 2},
                                          {70, 70}, {-5, 20}, {30, 90}, {30, 45}, {62, 44}};

QImage blank() {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Pixels set in `a` that have no set pixel of `b` at most one pixel away: where two line
// drawers may differ is only which of two neighbouring pixels a step of a slanted line takes.
int unmatchedPixels(const QImage& a, const QImage& b) {
    const QRgb white = qRgb(255, 255, 255);
    int unmatched = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == white) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == a.pixel(x, y);
            unmatched += !near;
        }
    }
    return unmatched;
}

// A picture in memory takes thin solid lines straight into its pixels; they must be the lines
// the painter itself would draw (up to the choice of a neighbouring pixel where a slanted
// line steps), inside the clip and nowhere else.
TEST(QtCanvas, ThinLinesInAPictureAreThePaintersPixels) {
    for (bool clipped : {false, true}) {
        QImage direct = blank(), painted = blank();
        {
            QPainter painter(&direct);
            platform::qt::QtCanvas canvas(painter);
            canvas.SetPen({platform::PenStyle::Solid, 1, 0x0000FF});
            if (clipped) canvas.SetClip({8, 8, 50, 40});
            canvas.Polyline(kZigZag);
        }
        {
            QPainter painter(&painted);
            painter.setPen(QPen(QColor(255, 0, 0), 0));
            if (clipped) painter.setClipRect(QRect(8, 8, 42, 32));
            QPolygon polygon;
            for (const CanvasPoint& p : kZigZag)
                polygon << QPoint(p.x, p.y);
            painter.drawPolyline(polygon);
        }
        EXPECT_EQ(unmatchedPixels(direct, painted), 0) << (clipped ? "clipped" : "whole");
        EXPECT_EQ(unmatchedPixels(painted, direct), 0) << (clipped ? "clipped" : "whole");
        if (clipped) {
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (x < 8 || x >= 50 || y < 8 || y >= 40) {
                        ASSERT_EQ(direct.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
                    }
        }
    }
}

// Captions take the arrows up and down from the symbol font's codes 0xAD and 0xAF; Linux has
// no such font, so they must come out as drawn arrows, not as the soft hyphen and macron those
// bytes are in the program's own code page.
TEST(QtCanvas, SymbolFontArrowsAreDrawn) {
    for (const char* code : {"\xAD", "\xAF"}) {
        QImage image = blank();
        {
            QPainter painter(&image);
            platform::qt::QtCanvas canvas(painter);
            platform::CanvasFont symbol;
            symbol.name = "Symbol";
            symbol.points = 20;
            canvas.SetFont(symbol);
            canvas.Text(10, 10, code, platform::TextAlign::Left, platform::TextBaseline::Top);
        }
        int inked = 0, rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            int inRow = 0;
            for (int x = 0; x < image.width(); ++x)
                inRow += image.pixel(x, y) != qRgb(255, 255, 255);
            inked += inRow;
            rows += inRow > 0;
        }
        EXPECT_GT(inked, 20) << int(static_cast<unsigned char>(code[0]));
        EXPECT_GT(rows, 10) << "an arrow is tall, a hyphen or macron is not";
    }
}

} // namespace
