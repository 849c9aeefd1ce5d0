#include "app/shell/toolbaricons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

const QColor kOutline(0x26, 0x2c, 0x36);

// Each picture is drawn on a 20 × 20 grid, scaled to the size asked for, so it stays sharp
// on a scaled screen.
void drawIcon(QPainter& p, ToolIcon which, bool enabled) {
    p.setRenderHint(QPainter::Antialiasing);
    QPen outline(enabled ? kOutline : QColor(0x9a, 0x9a, 0x9a), 1.2);
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    const auto fill = [enabled](QColor c) { return enabled ? c : QColor(0xd4, 0xd4, 0xd4); };
    switch (which) {
    case ToolIcon::Open: {
        p.setBrush(fill(QColor(0xe8, 0xb8, 0x40)));
        QPainterPath back;
        back.moveTo(2, 5);
        back.lineTo(7, 5);
        back.lineTo(9, 7);
        back.lineTo(16, 7);
        back.lineTo(16, 16);
        back.lineTo(2, 16);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(fill(QColor(0xf6, 0xd4, 0x6a)));
        p.drawPolygon(
            QPolygonF({QPointF(4, 10), QPointF(19, 10), QPointF(16, 16), QPointF(2, 16)}));
        break;
    }
    case ToolIcon::NewMeasurement: {
        // A rotary table with a start mark.
        p.setBrush(fill(QColor(0xb8, 0xc4, 0xd2)));
        p.drawEllipse(QRectF(1.5, 9, 15, 7));
        p.setBrush(fill(QColor(0x7f, 0x9c, 0xd8)));
        p.drawRect(QRectF(6, 5, 5, 7));
        p.setBrush(fill(QColor(0x2e, 0xa0, 0x44)));
        p.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(19, 6), QPointF(12, 10)}));
        break;
    }
    case ToolIcon::Templates: {
        // A sheet with a table of positions.
        p.setBrush(fill(Qt::white));
        p.drawRect(QRectF(3.5, 1.5, 13, 17));
        p.setPen(QPen(fill(QColor(0x3c, 0x6e, 0xb4)), 1.0));
        for (double y : {5.5, 8.5, 11.5, 14.5})
            p.drawLine(QPointF(6, y), QPointF(14, y));
        p.drawLine(QPointF(9, 4), QPointF(9, 16));
        break;
    }
    case ToolIcon::StatusWindow: {
        // A window with a deviation curve.
        p.setBrush(fill(Qt::white));
        p.drawRect(QRectF(1.5, 2.5, 17, 15));
        p.setBrush(fill(QColor(0x3c, 0x6e, 0xb4)));
        p.drawRect(QRectF(1.5, 2.5, 17, 3));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(fill(QColor(0xd0, 0x30, 0x30)), 1.3));
        QPainterPath curve;
        curve.moveTo(3.5, 12);
        curve.cubicTo(6, 7, 8, 16, 11, 11);
        curve.cubicTo(13, 8, 15, 14, 17, 9);
        p.drawPath(curve);
        break;
    }
    case ToolIcon::Settings: {
        // A gear.
        p.setBrush(fill(QColor(0x8a, 0x94, 0xa4)));
        QPainterPath gear;
        const QPointF c(10, 10);
        constexpr int teeth = 8;
        for (int k = 0; k < teeth * 2; ++k) {
            const double a0 = k * std::numbers::pi / teeth;
            const double a1 = (k + 1) * std::numbers::pi / teeth;
            const double r = k % 2 == 0 ? 8.5 : 6.2;
            const QPointF p0 = c + QPointF(r * std::cos(a0), r * std::sin(a0));
            const QPointF p1 = c + QPointF(r * std::cos(a1), r * std::sin(a1));
            if (k == 0)
                gear.moveTo(p0);
            else
                gear.lineTo(p0);
            gear.lineTo(p1);
        }
        gear.closeSubpath();
        gear.addEllipse(c, 2.6, 2.6);
        gear.setFillRule(Qt::OddEvenFill);
        p.drawPath(gear);
        break;
    }
    case ToolIcon::Exit: {
        // A door and an arrow out of it.
        p.setBrush(fill(QColor(0xa8, 0x6a, 0x3a)));
        p.drawRect(QRectF(2.5, 2.5, 9, 15));
        p.setBrush(fill(QColor(0xd0, 0x30, 0x30)));
        p.drawPolygon(
            QPolygonF({QPointF(9, 8.5), QPointF(14, 8.5), QPointF(14, 6), QPointF(18.5, 10),
                       QPointF(14, 14), QPointF(14, 11.5), QPointF(9, 11.5)}));
        break;
    }
    case ToolIcon::Save: {
        // A disk with its label and shutter.
        p.setBrush(fill(QColor(0x3c, 0x6e, 0xb4)));
        p.drawPolygon(QPolygonF({QPointF(2.5, 2.5), QPointF(15, 2.5), QPointF(17.5, 5),
                                 QPointF(17.5, 17.5), QPointF(2.5, 17.5)}));
        p.setBrush(fill(Qt::white));
        p.drawRect(QRectF(5, 10.5, 10, 7));
        p.setBrush(fill(QColor(0xb8, 0xc4, 0xd2)));
        p.drawRect(QRectF(6, 2.5, 7, 4.5));
        break;
    }
    case ToolIcon::Copy: {
        // Two sheets, the copy in front.
        p.setBrush(fill(QColor(0xe4, 0xe8, 0xee)));
        p.drawRect(QRectF(2.5, 1.5, 10, 12));
        p.setBrush(fill(Qt::white));
        p.drawRect(QRectF(7.5, 6.5, 10, 12));
        p.setPen(QPen(fill(QColor(0x3c, 0x6e, 0xb4)), 1.0));
        for (double y : {10.0, 12.5, 15.0})
            p.drawLine(QPointF(9.5, y), QPointF(15.5, y));
        break;
    }
    case ToolIcon::Print: {
        // A printer with a sheet coming out.
        p.setBrush(fill(Qt::white));
        p.drawRect(QRectF(5.5, 1.5, 9, 6));
        p.setBrush(fill(QColor(0x8a, 0x94, 0xa4)));
        p.drawRoundedRect(QRectF(1.5, 7, 17, 7.5), 1.5, 1.5);
        p.setBrush(fill(Qt::white));
        p.drawRect(QRectF(5.5, 12, 9, 6.5));
        p.setBrush(fill(QColor(0x2e, 0xa0, 0x44)));
        p.drawEllipse(QRectF(15, 8.5, 2, 2));
        break;
    }
    case ToolIcon::Close: {
        // A sheet crossed out.
        p.setBrush(fill(Qt::white));
        p.drawRect(QRectF(3.5, 1.5, 13, 17));
        p.setPen(QPen(fill(QColor(0xd0, 0x30, 0x30)), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6.5, 6), QPointF(13.5, 14));
        p.drawLine(QPointF(13.5, 6), QPointF(6.5, 14));
        break;
    }
    }
}

class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(ToolIcon which) : which_(which) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 20.0, rect.height() / 20.0);
        drawIcon(*painter, which_, mode != QIcon::Disabled);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }
    QIconEngine* clone() const override { return new DrawnIconEngine(which_); }

private:
    ToolIcon which_;
};

} // namespace

QIcon ToolBarIcon(ToolIcon which) {
    return QIcon(new DrawnIconEngine(which));
}
