#pragma once
#include <QMargins>
#include <QRect>

class QWidget;

// Remembers a window's place (and with bit 8 of the window number also its size) under
// "Window<n>" in section "Windowposition" of the configuration, as
// "left,top,width,height,maximised": left and top of the window's frame (its title bar
// included), width and height of its inside, the size it has when not maximised. That is what
// Qt's move() and resize() take, so a window comes back where it was, not a title bar lower
// at every start. Files of earlier versions (four values, left and top of the inside) read as
// before, a title bar's height higher, and are kept on the screen like any other.
class t_windowplacement {
public:
    static constexpr int kWithSize = 256;

    explicit t_windowplacement(int windowNumber) : number_(windowNumber) {}

    // Moves (and sizes) the window to the stored place, whole on a screen with its title
    // bar. False when nothing is stored.
    bool Restore(QWidget& window) const;
    void Save(const QWidget& window) const;

    // The frame rectangle limited to the screen: width 20 to screen width, height 10 to
    // screen height, left and top so that it lies on the screen.
    static QRect ClampToScreen(const QRect& frame, const QRect& screen);
    // The frame around the inside of a window: the real one once the window manager has
    // framed it, else that of another framed window of the program, else the style's guess.
    static QMargins FrameMargins(const QWidget& window);
    // The available area of the screen that shows most of `frame` (the primary one when none).
    static QRect ScreenArea(const QRect& frame);
    // Moves (and when it is larger than the screen, shrinks) a shown window so that its frame
    // lies whole on a screen. Maximised and full-screen windows are left alone.
    static void KeepOnScreen(QWidget& window);
    // Moves a window's frame to `frameTopLeft`, and once more after KeepOnScreenOnceFramed
    // when the window manager put it elsewhere.
    static void PlaceFrame(QWidget& window, const QPoint& frameTopLeft);

private:
    int number_;
};

// KeepOnScreen once the window manager has put its frame around the window just shown (only
// then is the title bar's height known).
void KeepOnScreenOnceFramed(QWidget& window);
