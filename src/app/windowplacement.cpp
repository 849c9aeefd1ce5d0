#include "app/windowplacement.h"

#include "base/messagetext.h"
#include "settings/reginifile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

const char* const kSection = "Windowposition";
// Where a window's frame is to be once the window manager has framed it.
const char* const kWantedFrameProperty = "kivWantedFrame";
enum StoredValue { Left, Top, Width, Height, Maximised, StoredValues };

std::string keyOf(int number) {
    return FormatString("Window%d", {number & 0xFF});
}

QMargins marginsOf(const QWidget& window) {
    // Asked of the window itself: the widget keeps the frame it saw first, which may be from
    // before the window manager framed the window.
    if (const QWindow* handle = window.windowHandle(); handle && window.isVisible())
        return handle->frameMargins();
    const QRect inside = window.geometry(), frame = window.frameGeometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(),
            frame.right() - inside.right(), frame.bottom() - inside.bottom()};
}

// A window the window manager puts a title bar on: no splash, tool tip or frameless one.
bool framedKind(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    return (type == Qt::Window || type == Qt::Dialog) &&
           !(window.windowFlags() & Qt::FramelessWindowHint);
}

// Puts a shown window's frame at `frameTopLeft` by placing its inside: QWidget::move() of a
// shown window counts with the frame the widget saw first, which may be none.
void placeInside(QWidget& window, const QPoint& frameTopLeft, const QMargins& margins) {
    window.setGeometry(
        QRect(frameTopLeft + QPoint(margins.left(), margins.top()), window.geometry().size()));
}

bool maximised(const QWidget& window) {
    return window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

} // namespace

QRect t_windowplacement::ClampToScreen(const QRect& frame, const QRect& screen) {
    const int width = std::clamp(frame.width(), 20, std::max(20, screen.width()));
    const int height = std::clamp(frame.height(), 10, std::max(10, screen.height()));
    const int left =
        std::clamp(frame.left(), screen.left(), screen.left() + screen.width() - width);
    const int top = std::clamp(frame.top(), screen.top(), screen.top() + screen.height() - height);
    return {left, top, width, height};
}

QMargins t_windowplacement::FrameMargins(const QWidget& window) {
    if (window.isVisible()) return marginsOf(window);
    // Every framed window of the program gets the same frame from the window manager (none
    // at all without one).
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && framedKind(*other)) return marginsOf(*other);
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return {border, title + border, border, border};
}

QRect t_windowplacement::ScreenArea(const QRect& frame) {
    const QScreen* best = nullptr;
    int bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(frame);
        const int area = common.isEmpty() ? 0 : common.width() * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best) best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool t_windowplacement::Restore(QWidget& window) const {
    int values[StoredValues] = {window.x(), window.y(), window.width(), window.height(), 0};
    const int found =
        ReadIniIntegerList(MainSettingsFile(), kSection, keyOf(number_), values, StoredValues);
    if (found < 2) return false;
    const bool withSize = (number_ & kWithSize) && found >= 4;
    const QSize inside = withSize ? QSize(values[Width], values[Height]) : window.size();
    const QMargins margins = FrameMargins(window);
    const QRect frame(QPoint(values[Left], values[Top]), inside.grownBy(margins));
    const QRect placed = ClampToScreen(frame, ScreenArea(frame));
    if (number_ & kWithSize) window.resize(placed.size().shrunkBy(margins));
    PlaceFrame(window, placed.topLeft());
    if ((number_ & kWithSize) && found > Maximised && values[Maximised] != 0)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

void t_windowplacement::Save(const QWidget& window) const {
    // A maximised window keeps the place it returns to.
    const QRect inside = maximised(window) ? window.normalGeometry() : window.geometry();
    const QMargins margins = FrameMargins(window);
    const int values[StoredValues] = {inside.left() - margins.left(), inside.top() - margins.top(),
                                      inside.width(), inside.height(), maximised(window) ? 1 : 0};
    WriteIniIntegerList(MainSettingsFile(), kSection, keyOf(number_), values,
                        (number_ & kWithSize) ? StoredValues : 2, false);
}

void t_windowplacement::KeepOnScreen(QWidget& window) {
    if (!window.isVisible() || maximised(window)) return;
    const QMargins margins = FrameMargins(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    const QRect placed = ClampToScreen(frame, ScreenArea(frame));
    if (placed == frame) return;
    if (placed.size() != frame.size()) window.resize(placed.size().shrunkBy(margins));
    placeInside(window, placed.topLeft(), margins);
}

void KeepOnScreenOnceFramed(QWidget& window) {
    // The window manager frames a new window within a few of its own round trips, and tells
    // where it put it a little later; a window it leaves without a frame is taken as it is
    // after three seconds. Once framed, the place is checked for another half second.
    constexpr int kPollMs = 50, kUnframedPolls = 60, kFramedPolls = 10;
    auto* poll = new QTimer(&window);
    poll->setInterval(kPollMs);
    QObject::connect(
        poll, &QTimer::timeout, &window,
        [&window, poll, unframed = kUnframedPolls, framedPolls = kFramedPolls]() mutable {
            const QMargins margins = marginsOf(window);
            const bool framed = !margins.isNull();
            if (!framed && --unframed > 0) return;
            // Before a window is mapped, some window managers put its inside, not its frame,
            // at the place asked for: now that the frame is known, it goes where it was meant.
            const QVariant wanted = window.property(kWantedFrameProperty);
            const QPoint frameTopLeft =
                window.geometry().topLeft() - QPoint(margins.left(), margins.top());
            if (wanted.isValid() && framed && frameTopLeft != wanted.toPoint() &&
                !maximised(window))
                placeInside(window, wanted.toPoint(), margins);
            if (framed && --framedPolls > 0) return;
            poll->deleteLater();
            window.setProperty(kWantedFrameProperty, QVariant());
            t_windowplacement::KeepOnScreen(window);
        });
    poll->start();
}

void t_windowplacement::PlaceFrame(QWidget& window, const QPoint& frameTopLeft) {
    window.move(frameTopLeft); // a top-level window's move() places its frame
    window.setProperty(kWantedFrameProperty, frameTopLeft);
}
