#include "controls/htlabel.h"

#include "platform/qt/qtcanvas.h"

#include <QPainter>

T_htlabel::T_htlabel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("T_htlabel"));
}

void T_htlabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    update();
}

void T_htlabel::SetFonts(const CaptionFonts& fonts) {
    fonts_ = fonts;
    update();
}

void T_htlabel::SetAlignment(int horizontal, int vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    update();
}

void T_htlabel::DrawInto(platform::Canvas& canvas, const platform::CanvasRect& area) const {
    const platform::CanvasSize box = DrawCaption(canvas, fonts_, caption_, 0, 0, barOffset, false);
    const platform::CanvasPoint at =
        PlaceCaption({area.Width(), area.Height()}, box, horizontal_, vertical_, verticalCorrection,
                     fonts_.text.points);
    DrawCaption(canvas, fonts_, caption_, area.left + at.x, area.top + at.y, barOffset);
}

void T_htlabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    platform::qt::QtCanvas canvas(painter);
    DrawInto(canvas, {0, 0, width(), height()});
}
