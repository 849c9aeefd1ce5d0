// How drawing objects put their tools on a canvas.
#include "charts/drawobject.h"
#include "platform/canvas.h"

#include <algorithm>

platform::CanvasPen CanvasPenOf(const t_pen& pen) {
    platform::CanvasPen p;
    p.style = static_cast<platform::PenStyle>(std::clamp(pen.style, 0, 6));
    p.width = std::max(pen.width, 0);
    p.colour = static_cast<std::uint32_t>(pen.colour) & 0xFFFFFFu;
    return p;
}

platform::CanvasFont CanvasFontOf(const t_font& font) {
    platform::CanvasFont f;
    f.name = font.name;
    f.points = font.size > 0 ? font.size : 8;
    f.colour = static_cast<std::uint32_t>(font.colour) & 0xFFFFFFu;
    f.style = font.style & 15;
    return f;
}

void t_drawobject::ApplyTo(platform::Canvas& canvas) const {
    if (pen_) canvas.SetPen(CanvasPenOf(*pen_));
    if (brush_) {
        // Brush style 1 is the clear brush; every other style fills.
        canvas.SetBrush(
            {brush_->style != 1, static_cast<std::uint32_t>(brush_->colour) & 0xFFFFFFu});
    }
    if (font_) canvas.SetFont(CanvasFontOf(*font_));
}

void t_drawobject::Draw(platform::Canvas& canvas) const {
    if (!IsVisible()) return;
    ApplyTo(canvas);
    DrawContent(canvas);
}

void t_drawobject::DrawContent(platform::Canvas&) const {}
