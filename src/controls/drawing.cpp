#include "controls/drawing.h"

#include "platform/qt/qtcanvas.h"

#include <QPainter>

t_drawing::t_drawing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("t_drawing"));
}

void t_drawing::SetCommands(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    update();
}

void t_drawing::SetStart(const DrawCommandState& start) {
    start_ = start;
    update();
}

void t_drawing::SetBackground(std::optional<std::uint32_t> colour) {
    background_ = colour;
    update();
}

void t_drawing::PaintOn(platform::Canvas& canvas, int width, int height) const {
    if (background_) canvas.FillRect({0, 0, width, height}, *background_);
    // Every painting starts from the control's own tools and variables.
    DrawCommandState state = start_;
    RunDrawCommands(canvas, lines_, state);
}

void t_drawing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    platform::qt::QtCanvas canvas(painter);
    PaintOn(canvas, width(), height());
}
