#pragma once
#include "charts/drawlist.h"
#include "charts/grafik.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QMenu;
class QScrollBar;
class QToolButton;

// The on-screen chart: one t_2dgrafik drawn on the panel, scaled by the operator with the
// scaling bars and their buttons, the pop-up menu (optimise, undo, restore per axis), the
// rubber band (drag a rectangle, double-click in it to zoom to it), the arrow and +/- keys
// (when keyboard scaling is on), the Fit button and the Home key, and the graphics parameter
// dialog.
class t_2dgrafikpanel : public QWidget, private t_cursorcontrol {
    Q_OBJECT
public:
    enum Margin { LeftMargin = 0, TopMargin = 1, RightMargin = 2, BottomMargin = 3 };

    explicit t_2dgrafikpanel(QWidget* parent = nullptr);
    ~t_2dgrafikpanel() override;

    t_2dgrafik& Chart() { return *chart_; }
    const t_2dgrafik& Chart() const { return *chart_; }
    t_drawlist& DrawList() { return drawList_; }
    t_cvdrawrect& RubberBand() { return *rubberBand_; }

    // Re-lays the chart into the panel after a change of margins or bars.
    void Relayout();
    // The plot area in panel pixels (edges included).
    QRect PlotRect() const;
    int PanelMargin(int which) const { return margins_[which]; }
    void SetPanelMargin(int which, int pixels);
    void SetScalingBarsVisible(bool visible);
    bool ScalingBarsVisible() const { return Chart().IsFlag(t_2dgrafikdaten::ScalingBarsBit); }
    // The numbered properties (margins 1 … 4, bar distances 5 and 6, bar lengths 7 and 8;
    // per axis, X 11 … 21 and Y 31 … 41: decimals, divisions per label, pixels per division,
    // arrow length and half-width, grid distance mode, title position, axis shift, tick
    // lengths). A value outside its range is refused (false) and changes nothing.
    bool SetIntProperty(int number, int value);
    int IntProperty(int number) const;
    // 11/31 origin, 12/32 step.
    bool SetRealProperty(int number, double value);
    // 1, 2, 3 the horizontal, vertical, both bars; 4 grid and 5 border visible; 11/31 title
    // written vertically; 12/32 axis visible.
    bool SetSwitchProperty(int number, bool on);
    // 1 chart title; 11/31 axis names (may hold "%ME%"); 12/32 units.
    bool SetTextProperty(int number, const std::string& text);

    // Zoom to the rubber band: its corners become value ranges, optimised on both axes.
    bool ZoomToRubberBand();

    // Fits the chart to its data as the operator's command (the Fit button, the Home key):
    // `fitter` with asCommand true, or without one an optimisation of both axes; undo brings
    // back the scale before it. The chart then stays fitted: a new size of the panel fits it
    // again (`fitter` with asCommand false), until the operator scales it himself.
    void Fit();
    bool IsFitted() const { return fitted_; }
    // The owner's fit of the chart after a change of its data (no history entry).
    void SetFitted(bool fitted) { fitted_ = fitted; }
    QToolButton* FitButton() const { return fitButton_; }

    bool rubberBandZoom = true;
    bool allowFontChanges = false;
    // Called by "Graphics parameter"; the owner opens the dialog.
    std::function<void(t_2dgrafikpanel&)> parameterDialogOpener;
    // Called at the end of every paint with the panel's canvas.
    std::function<void(t_2dgrafikpanel&, platform::Canvas&)> paintHook;
    // How the chart is fitted to its data; see Fit.
    std::function<void(t_2dgrafikpanel&, bool asCommand)> fitter;
    // Called after every change of scale the operator made.
    std::function<void(t_2dgrafikpanel&)> scaleReceiver;
    // Pages the parameter dialog showed last.
    int lastPage = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetCursorShape(CursorShape shape) override;
    void setBarVisible(int axis, bool visible);
    void showMenu(const QPoint& at);
    void scaleChanged();
    void syncBars();
    void clipRubberBand();
    void zoomStep(int axis, double factor);
    int keyState(const QMouseEvent* event) const;

    std::unique_ptr<t_2dgrafik> chart_;
    t_drawlist drawList_;
    t_cvdrawrect* rubberBand_ = nullptr;
    int margins_[4] = {84, 24, 16, 60};
    int barDistance_[2] = {34, 58};
    int barLength_[2] = {168, 168};
    QScrollBar* bars_[2] = {nullptr, nullptr};
    QToolButton* arrows_[4] = {nullptr, nullptr, nullptr, nullptr}; // left, right, up, down
    QToolButton* zoom_[4] = {nullptr, nullptr, nullptr, nullptr};   // X squeeze/stretch, Y
    bool barShown_[2] = {false, false};
    bool mouseInside_ = false;
    QPoint mouse_;
    bool syncing_ = false;
    bool fitted_ = true;
    QToolButton* fitButton_ = nullptr;
};
