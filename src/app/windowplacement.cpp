#include "app/windowplacement.h"

#include "base/messagetext.h"
#include "settings/reginifile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

const char* const kSection = "Windowposition";

std::string keyOf(int number) {
    return FormatString("Window%d", {number & 0xFF});
}

QRect screenOf(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

QRect t_windowplacement::ClampToScreen(const QRect& stored, const QRect& screen) {
    const int width = std::clamp(stored.width(), 20, std::max(20, screen.width()));
    const int height = std::clamp(stored.height(), 10, std::max(10, screen.height()));
    const int left =
        std::clamp(stored.left(), screen.left(), screen.left() + screen.width() - width);
    const int top = std::clamp(stored.top(), screen.top(), screen.top() + screen.height() - height);
    return {left, top, width, height};
}

bool t_windowplacement::Restore(QWidget& window) const {
    int values[4] = {window.x(), window.y(), window.width(), window.height()};
    const int found = ReadIniIntegerList(MainSettingsFile(), kSection, keyOf(number_), values, 4);
    if (found < 2) return false;
    QRect wanted(values[0], values[1], window.width(), window.height());
    if ((number_ & kWithSize) && found >= 4) wanted.setSize({values[2], values[3]});
    const QRect placed = ClampToScreen(wanted, screenOf(window));
    if (number_ & kWithSize)
        window.setGeometry(placed);
    else
        window.move(placed.topLeft());
    return true;
}

void t_windowplacement::Save(const QWidget& window) const {
    const QRect g = window.geometry();
    const int values[4] = {g.left(), g.top(), g.width(), g.height()};
    WriteIniIntegerList(MainSettingsFile(), kSection, keyOf(number_), values,
                        (number_ & kWithSize) ? 4 : 2, false);
}
