#pragma once
#include <QRect>

class QWidget;

// Remembers a window's position (and with bit 8 of the window number also its size) under
// "Window<n>" in section "Windowposition" of the configuration, as left,top,width,height.
class t_windowplacement {
public:
    static constexpr int kWithSize = 256;

    explicit t_windowplacement(int windowNumber) : number_(windowNumber) {}

    // Moves (and sizes) the window to the stored place, kept on the screen. False when
    // nothing is stored.
    bool Restore(QWidget& window) const;
    void Save(const QWidget& window) const;

    // The stored rectangle limited to the screen: width 20 to screen width, height 10 to
    // screen height, left and top so that the window lies on the screen.
    static QRect ClampToScreen(const QRect& stored, const QRect& screen);

private:
    int number_;
};
