#include "controls/grafikpanel.h"

#include "base/messagetext.h"
#include "platform/qt/qtcanvas.h"
#include "platform/qt/textcodec.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kHorizontalText = 8064, kVerticalText = 8065, kParameterText = 8067;
constexpr int kScaleItemsText = 8070; // "Optimize;Undo;Restore"
constexpr int kFitText = 8140;        // items 2 and 3: the Fit button and its hint
constexpr int kBarSpace = 20;
constexpr int kZoomButtonWidth = 20, kZoomButtonHeight = 34;

QString text(int number, int item = 0) {
    return platform::qt::toQString(LoadText(number, item));
}

} // namespace

t_2dgrafikpanel::t_2dgrafikpanel(QWidget* parent)
    : QWidget(parent), chart_(std::make_unique<t_2dgrafik>()) {
    setObjectName(QStringLiteral("t_2dgrafikpanel"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    t_2dgrafik& chart = *chart_;
    for (int axis : {0, 1})
        chart.SetAxisScale(axis, 1, true, 5, 20, 10, 0);
    chart.SetGrid(2, 1, 0, 1, 1, true, 0x808000);
    const QColor panel = palette().color(QPalette::Window);
    chart.backgroundColour =
        static_cast<std::uint32_t>(panel.red() | panel.green() << 8 | panel.blue() << 16);
    // A redraw request of the axes, grid or border repaints the panel (coalesced).
    auto repaint = [this](t_drawobject&) { update(); };
    for (t_drawobject* object : std::initializer_list<t_drawobject*>{
             &chart.xAxis, &chart.yAxis, &chart.grid, &chart.border, &chart.crossHairs})
        object->SetOnRedraw(repaint);

    auto band = std::make_unique<t_cvdrawrect>();
    band->name = "Zoom";
    band->SetPen(t_pen{0, 1, 0x808080});
    band->SetVisible(false);
    band->SetOnRedraw(repaint);
    rubberBand_ = band.get();
    drawList_.Add(std::move(band));
    drawList_.currentObject = rubberBand_;
    drawList_.cursorControl = this;

    const char* arrowGlyphs[4] = {"\u2190", "\u2192", "\u2191", "\u2193"};
    for (int axis : {0, 1}) {
        bars_[axis] = new QScrollBar(axis == 0 ? Qt::Horizontal : Qt::Vertical, this);
        bars_[axis]->setObjectName(axis == 0 ? QStringLiteral("SBX") : QStringLiteral("SBY"));
        connect(bars_[axis], &QScrollBar::valueChanged, this, [this, axis](int value) {
            if (syncing_) return;
            t_2dgrafikachse& a = chart_->Axis(axis);
            // The vertical bar is mirrored, so that up enlarges.
            if (axis == 1) value = bars_[1]->maximum() + bars_[1]->minimum() - value;
            const int before = a.GetIntParam(t_2dgrafikachse::PixelsPerDivision);
            a.SetIntParam(t_2dgrafikachse::PixelsPerDivision, value);
            if (a.GetIntParam(t_2dgrafikachse::PixelsPerDivision) == before) syncBars();
            scaleChanged();
        });
    }
    for (int i = 0; i < 4; ++i) {
        arrows_[i] = new QToolButton(this);
        arrows_[i]->setText(QString::fromUtf8(arrowGlyphs[i]));
        arrows_[i]->setAutoRepeat(true);
        connect(arrows_[i], &QToolButton::clicked, this, [this, i] {
            // Left shifts X forwards, right backwards; up shifts Y backwards, down forwards.
            const bool forwards = i == 0 || i == 3;
            chart_->Axis(i < 2 ? 0 : 1).ShiftOneStep(forwards);
            scaleChanged();
        });
        zoom_[i] = new QToolButton(this);
        const bool squeeze = i % 2 == 0;
        const bool horizontal = i < 2;
        zoom_[i]->setText(QString::fromUtf8(horizontal
                                                ? (squeeze ? "\u2192\u2190" : "\u2190\u2192")
                                                : (squeeze ? "\u2193\u2191" : "\u2191\u2193")));
        zoom_[i]->setObjectName(QString::fromLatin1(horizontal ? "ZoomX%1" : "ZoomY%1").arg(i % 2));
        connect(zoom_[i], &QToolButton::clicked, this,
                [this, i] { zoomStep(i < 2 ? 0 : 1, i % 2 == 0 ? 2.0 : 0.5); });
    }
    fitButton_ = new QToolButton(this);
    fitButton_->setObjectName(QStringLiteral("TBFit"));
    fitButton_->setText(text(kFitText, 2));
    fitButton_->setToolTip(text(kFitText, 3));
    fitButton_->setFocusPolicy(Qt::NoFocus);
    connect(fitButton_, &QToolButton::clicked, this, [this] { Fit(); });
    SetScalingBarsVisible(false);
}

void t_2dgrafikpanel::Fit() {
    if (fitter) {
        fitter(*this, true);
    } else {
        chart_->ScaleCommand(t_2dgrafik::OptimizeScale, true, true);
    }
    fitted_ = true;
    syncBars();
    update();
    if (scaleReceiver) scaleReceiver(*this);
}

t_2dgrafikpanel::~t_2dgrafikpanel() = default;

QRect t_2dgrafikpanel::PlotRect() const {
    const t_2dgrafik& c = *chart_;
    return QRect(QPoint(c.Position(t_2dgrafikdaten::XLeft), c.Position(t_2dgrafikdaten::YTop)),
                 QPoint(c.Position(t_2dgrafikdaten::XRight), c.Position(t_2dgrafikdaten::YBottom)));
}

void t_2dgrafikpanel::SetPanelMargin(int which, int pixels) {
    if (which < 0 || which > 3) return;
    const int limit = (which == LeftMargin || which == RightMargin ? width() : height()) - 4;
    if (pixels < 2 || pixels > std::max(2, limit)) return;
    margins_[which] = pixels;
    Relayout();
}

void t_2dgrafikpanel::SetScalingBarsVisible(bool visible) {
    setBarVisible(0, visible);
    setBarVisible(1, visible);
}

void t_2dgrafikpanel::setBarVisible(int axis, bool visible) {
    barShown_[axis] = visible;
    chart_->SetFlag(t_2dgrafikdaten::ScalingBarsBit, barShown_[0] || barShown_[1]);
    bars_[axis]->setVisible(visible);
    for (int i : {2 * axis, 2 * axis + 1}) {
        arrows_[i]->setVisible(visible);
        zoom_[i]->setVisible(visible);
    }
    Relayout();
}

void t_2dgrafikpanel::Relayout() {
    const int left = margins_[LeftMargin] + (barShown_[1] ? kBarSpace : 0);
    chart_->SetMargins(left, margins_[TopMargin]);
    chart_->SetAxisLengths(std::max(10, width() - left - margins_[RightMargin]),
                           std::max(10, height() - margins_[TopMargin] - margins_[BottomMargin] -
                                            (barShown_[0] ? kBarSpace : 0)));
    const QRect plot = PlotRect();
    // The bars stand centred on their axes, their arrow buttons a fifth of the bar at each
    // end, the zoom buttons beside them.
    const int hx = plot.center().x() - barLength_[0] / 2;
    const int hy = plot.bottom() + barDistance_[0];
    const int arrowX = barLength_[0] / 5 - 3;
    arrows_[0]->setGeometry(hx, hy, arrowX, 16);
    bars_[0]->setGeometry(hx + arrowX, hy, barLength_[0] - 2 * arrowX, 16);
    arrows_[1]->setGeometry(hx + barLength_[0] - arrowX, hy, arrowX, 16);
    zoom_[0]->setGeometry(hx + barLength_[0] + 4, hy - 9, kZoomButtonHeight, kZoomButtonWidth);
    zoom_[1]->setGeometry(hx + barLength_[0] + 8 + kZoomButtonHeight, hy - 9, kZoomButtonHeight,
                          kZoomButtonWidth);
    const int vx = plot.left() - barDistance_[1];
    const int vy = plot.center().y() - barLength_[1] / 2;
    const int arrowY = barLength_[1] / 5 - 3;
    arrows_[2]->setGeometry(vx, vy, 16, arrowY);
    bars_[1]->setGeometry(vx, vy + arrowY, 16, barLength_[1] - 2 * arrowY);
    arrows_[3]->setGeometry(vx, vy + barLength_[1] - arrowY, 16, arrowY);
    zoom_[2]->setGeometry(vx - 2, vy - kZoomButtonHeight - 4, kZoomButtonWidth, kZoomButtonHeight);
    zoom_[3]->setGeometry(vx - 2, vy + barLength_[1] + 4, kZoomButtonWidth, kZoomButtonHeight);
    const QSize fit = fitButton_->sizeHint();
    fitButton_->setGeometry(width() - fit.width() - 4, 2, fit.width(),
                            std::min(fit.height(), std::max(16, margins_[TopMargin] - 4)));
    syncBars();
    update();
}

void t_2dgrafikpanel::syncBars() {
    syncing_ = true;
    for (int axis : {0, 1}) {
        const t_2dgrafikachse& a = chart_->Axis(axis);
        const int low = a.GetIntParam(t_2dgrafikachse::LowestPixels);
        const int high = std::max(low, a.GetIntParam(t_2dgrafikachse::HighestPixels));
        bars_[axis]->setRange(low, high);
        const int value = a.GetIntParam(t_2dgrafikachse::PixelsPerDivision);
        bars_[axis]->setValue(axis == 1 ? high + low - value : value);
    }
    syncing_ = false;
}

void t_2dgrafikpanel::scaleChanged() {
    // Every change of scale but Fit is the operator's own: a new size keeps it.
    fitted_ = false;
    syncBars();
    update();
    if (scaleReceiver) scaleReceiver(*this);
}

void t_2dgrafikpanel::zoomStep(int axis, double factor) {
    t_2dgrafikachse& a = chart_->Axis(axis);
    a.SetRealParam(t_grafikachse::Step, a.StepValue() * factor);
    scaleChanged();
}

void t_2dgrafikpanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
    if (fitted_ && fitter) {
        fitter(*this, false);
        syncBars();
        update();
    }
}

void t_2dgrafikpanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    platform::qt::QtCanvas canvas(painter);
    chart_->Draw(canvas, true);
    if (mouseInside_) {
        const QRect plot = PlotRect();
        chart_->DrawCrossHairs(canvas, mouse_.x() - plot.left(), plot.bottom() - mouse_.y());
    }
    drawList_.Draw(canvas);
    if (paintHook) paintHook(*this, canvas);
}

int t_2dgrafikpanel::keyState(const QMouseEvent* event) const {
    return (event->buttons() & Qt::LeftButton) ? kLeftButtonHeld : 0;
}

void t_2dgrafikpanel::clipRubberBand() {
    t_cvdrawrect& band = *rubberBand_;
    if (!band.IsVisible()) return;
    const QRect plot = PlotRect();
    platform::CanvasRect& b = band.bounds;
    b.left = std::clamp(b.left, plot.left(), plot.right());
    b.right = std::clamp(b.right, plot.left(), plot.right());
    b.top = std::clamp(b.top, plot.top(), plot.bottom());
    b.bottom = std::clamp(b.bottom, plot.top(), plot.bottom());
    if (band.IsEmpty()) band.SetVisible(false);
}

void t_2dgrafikpanel::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    setFocus();
    if (event->button() == Qt::RightButton) {
        if (rubberBand_->IsVisible()) {
            rubberBand_->SetVisible(false);
            update();
        } else {
            showMenu(event->globalPosition().toPoint());
        }
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const bool inside = PlotRect().contains(p);
    if (rubberBandZoom && inside && !rubberBand_->IsVisible()) {
        rubberBand_->SetBounds({p.x(), p.y(), p.x() + 1, p.y() + 1}, 0);
        rubberBand_->SetVisible(true);
        rubberBand_->SetFlag(t_drawobject2::SelectedBit, true);
    }
    drawList_.MouseMessage(kLeftButtonDown, keyState(event), p.x(), p.y(), !rubberBandZoom);
    update();
}

void t_2dgrafikpanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const bool inside = PlotRect().contains(p);
    if (chart_->crossHairs.IsVisible() && (inside || mouseInside_)) {
        // Only the strips of the old and the new cross hairs are painted again.
        const QRect plot = PlotRect();
        const int w = chart_->crossHairs.GetStyle(1) + 2;
        QRegion strips;
        for (const QPoint& at : {mouse_, p}) {
            strips += QRect(plot.left(), at.y() - w, plot.width() + 1, 2 * w + 1);
            strips += QRect(at.x() - w, plot.top(), 2 * w + 1, plot.height() + 1);
        }
        update(strips);
    }
    mouseInside_ = inside;
    mouse_ = p;
    if (!rubberBand_->IsVisible()) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    drawList_.MouseMessage(kMouseMove, keyState(event), p.x(), p.y(), !rubberBandZoom);
    clipRubberBand();
    update();
}

void t_2dgrafikpanel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && rubberBand_->IsVisible())
        drawList_.MouseMessage(kLeftButtonUp, 0, p.x(), p.y(), !rubberBandZoom);
}

void t_2dgrafikpanel::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const platform::CanvasRect& b = rubberBand_->bounds;
    if (!rubberBand_->IsVisible() || p.x() < b.left || p.x() > b.right || p.y() < b.top ||
        p.y() > b.bottom)
        return;
    ZoomToRubberBand();
}

bool t_2dgrafikpanel::ZoomToRubberBand() {
    if (!rubberBand_->IsVisible() || rubberBand_->IsEmpty()) return false;
    const platform::CanvasRect b = rubberBand_->bounds;
    t_2dgrafik& c = *chart_;
    const int left = c.Position(t_2dgrafikdaten::XLeft);
    const int bottom = c.Position(t_2dgrafikdaten::YBottom);
    const double x1 = c.xAxis.PixelToValue(b.left - left),
                 x2 = c.xAxis.PixelToValue(b.right - left);
    const double y1 = c.yAxis.PixelToValue(bottom - b.bottom);
    const double y2 = c.yAxis.PixelToValue(bottom - b.top);
    c.xAxis.Optimize(1, 10, std::max(x1, x2), std::min(x1, x2));
    c.yAxis.Optimize(1, 10, std::max(y1, y2), std::min(y1, y2));
    rubberBand_->SetVisible(false);
    scaleChanged();
    return true;
}

void t_2dgrafikpanel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (mouseInside_ && chart_->crossHairs.IsVisible()) update();
    mouseInside_ = false;
}

void t_2dgrafikpanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier) {
        Fit();
        return;
    }
    if (!chart_->IsFlag(t_2dgrafikdaten::KeyboardScalingBit)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        chart_->xAxis.ShiftOneStep(true);
        break;
    case Qt::Key_Right:
        chart_->xAxis.ShiftOneStep(false);
        break;
    case Qt::Key_Up:
        chart_->yAxis.ShiftOneStep(false);
        break;
    case Qt::Key_Down:
        chart_->yAxis.ShiftOneStep(true);
        break;
    case Qt::Key_Plus:
        zoomStep(0, 0.5);
        zoomStep(1, 0.5);
        return;
    case Qt::Key_Minus:
        zoomStep(0, 2.0);
        zoomStep(1, 2.0);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    scaleChanged();
}

void t_2dgrafikpanel::showMenu(const QPoint& at) {
    QMenu menu(this);
    const QStringList items = text(kScaleItemsText).split(QLatin1Char(';'));
    for (int axis : {0, 1}) {
        QMenu* sub = menu.addMenu(text(axis == 0 ? kHorizontalText : kVerticalText));
        for (int mode = 0; mode < 3 && mode < items.size(); ++mode) {
            QAction* action = sub->addAction(items[mode]);
            const t_2dgrafikachse& a = chart_->Axis(axis);
            if (mode == 1) action->setEnabled(a.CanUndo());
            if (mode == 2) action->setEnabled(a.CanRestore());
            if (mode == 0) sub->setDefaultAction(action);
            connect(action, &QAction::triggered, this, [this, axis, mode] {
                chart_->ScaleCommand(mode, axis == 0, axis == 1);
                scaleChanged();
            });
        }
    }
    menu.addSeparator();
    QAction* parameters = menu.addAction(text(kParameterText));
    connect(parameters, &QAction::triggered, this, [this] {
        if (parameterDialogOpener) parameterDialogOpener(*this);
        SetScalingBarsVisible(ScalingBarsVisible());
    });
    menu.exec(at);
}

void t_2dgrafikpanel::SetCursorShape(CursorShape shape) {
    switch (shape) {
    case CursorShape::Move:
        setCursor(Qt::SizeAllCursor);
        break;
    case CursorShape::SizeDiagonalDown:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case CursorShape::SizeDiagonalUp:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case CursorShape::SizeHorizontal:
        setCursor(Qt::SizeHorCursor);
        break;
    case CursorShape::SizeVertical:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Numbered properties: X numbers 11 … 21, Y numbers 31 … 41.

namespace {

// The axis (0 X, 1 Y) and the property within it (11 … 21), or -1.
int axisOf(int number, int& item) {
    if (number >= 11 && number <= 21) {
        item = number;
        return 0;
    }
    if (number >= 31 && number <= 41) {
        item = number - 20;
        return 1;
    }
    return -1;
}

} // namespace

namespace {

// Per-axis properties that are an integer parameter of the axis: item, parameter, range.
struct AxisProperty {
    int item;
    int parameter;
    int low, high;
};
constexpr AxisProperty kAxisProperties[] = {
    {13, t_2dgrafikachse::PixelsPerDivision, 1, 400}, {15, t_grafikachse::ArrowLength, 0, 40},
    {16, t_grafikachse::ArrowHalfWidth, 0, 20},       {18, t_grafikachse::TitlePosition, 0, 4},
    {19, t_2dgrafikachse::AxisShift, -20, 20},        {20, t_grafikachse::TickLength, 0, 40},
    {21, t_grafikachse::LabelledTickLength, 0, 40},
};

} // namespace

bool t_2dgrafikpanel::SetIntProperty(int number, int value) {
    auto inRange = [&](int low, int high) { return value >= low && value <= high; };
    if (number >= 1 && number <= 4) {
        SetPanelMargin(number - 1, value);
        return margins_[number - 1] == value;
    }
    if (number == 5 || number == 6) {
        if (!inRange(-400, 400)) return false;
        barDistance_[number - 5] = value;
        Relayout();
        return true;
    }
    if (number == 7 || number == 8) {
        if (!inRange(20, 1000)) return false;
        barLength_[number - 7] = value;
        Relayout();
        return true;
    }
    int item = 0;
    const int axis = axisOf(number, item);
    if (axis < 0) return false;
    t_2dgrafikachse& a = chart_->Axis(axis);
    if (item == 11 || item == 12) { // decimals, divisions per labelled tick
        if (!inRange(item == 11 ? 0 : 1, item == 11 ? 4 : 20)) return false;
        chart_->SetAxisScale(axis, item == 11 ? value : -1, false, item == 12 ? value : 0, 0, 0, 0);
    } else if (item == 17) { // grid distance mode
        if (!inRange(0, 2)) return false;
        chart_->grid.SetDistanceMode(axis, value);
    } else {
        const auto* p = std::find_if(std::begin(kAxisProperties), std::end(kAxisProperties),
                                     [&](const AxisProperty& e) { return e.item == item; });
        if (p == std::end(kAxisProperties) || !inRange(p->low, p->high)) return false;
        // The axis's own limits may refuse it too (pixels per division, axis shift).
        a.SetIntParam(p->parameter, value);
        if (a.GetIntParam(p->parameter) != value) return false;
    }
    scaleChanged();
    return true;
}

int t_2dgrafikpanel::IntProperty(int number) const {
    if (number >= 1 && number <= 4) return margins_[number - 1];
    if (number == 5 || number == 6) return barDistance_[number - 5];
    if (number == 7 || number == 8) return barLength_[number - 7];
    int item = 0;
    const int axis = axisOf(number, item);
    if (axis < 0) return 0;
    const t_2dgrafikachse& a = chart_->Axis(axis);
    if (item == 11) return a.GetIntParam(t_grafikachse::LabelDecimals);
    if (item == 12) return a.GetIntParam(t_grafikachse::DivisionsPerLabel);
    if (item == 17) return chart_->grid.DistanceMode(axis);
    for (const AxisProperty& e : kAxisProperties)
        if (e.item == item) return a.GetIntParam(e.parameter);
    return 0;
}

bool t_2dgrafikpanel::SetRealProperty(int number, double value) {
    int item = 0;
    const int axis = axisOf(number, item);
    if (axis < 0 || (item != 11 && item != 12) || !std::isfinite(value)) return false;
    if (item == 11)
        chart_->SetAxisScale(axis, -1, true, 0, 0, 0, value);
    else if (value != 0)
        chart_->SetAxisScale(axis, -1, false, 0, 0, value, 0);
    else
        return false;
    scaleChanged();
    return true;
}

bool t_2dgrafikpanel::SetSwitchProperty(int number, bool on) {
    switch (number) {
    case 1:
    case 2:
        setBarVisible(number - 1, on);
        return true;
    case 3:
        SetScalingBarsVisible(on);
        return true;
    case 4:
        chart_->grid.SetVisible(on);
        break;
    case 5:
        chart_->border.SetVisible(on);
        break;
    case 11:
    case 31:
        chart_->Axis(number == 11 ? 0 : 1).SetSwitch(t_grafikachse::VerticalTitleSwitch, on);
        break;
    case 12:
    case 32:
        chart_->Axis(number == 12 ? 0 : 1).SetVisible(on);
        break;
    default:
        return false;
    }
    update();
    return true;
}

bool t_2dgrafikpanel::SetTextProperty(int number, const std::string& text) {
    switch (number) {
    case 1:
        chart_->SetTexts(t_2dgrafikdaten::ChartTitle, text);
        break;
    case 11:
    case 31:
        chart_->SetTexts(number == 11 ? t_2dgrafikdaten::XName : t_2dgrafikdaten::YName, text);
        break;
    case 12:
    case 32:
        chart_->SetTexts(number == 12 ? t_2dgrafikdaten::XUnit : t_2dgrafikdaten::YUnit, text);
        break;
    default:
        return false;
    }
    update();
    return true;
}
