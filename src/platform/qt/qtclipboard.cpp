/*
 * Every call first fetches the clipboard through board(), which gives null without a GUI
 * application or off that application's thread; text() then returns an empty string and each
 * change returns false.
 */
#include "platform/qt/qtclipboard.h"

#include "platform/qt/textcodec.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QThread>

namespace platform::qt {

QClipboard* QtClipboard::board() {
    // qobject_cast yields null when the instance is only a QCoreApplication, or when there is no
    // instance at all.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    return QGuiApplication::clipboard();
}

std::string QtClipboard::text() {
    QClipboard* clipboard = board();
    return clipboard ? fromQString(clipboard->text()) : std::string();
}

bool QtClipboard::setText(const std::string& text) {
    QClipboard* clipboard = board();
    if (!clipboard) return false;
    clipboard->setText(toQString(text));
    return true;
}

bool QtClipboard::setImage(const RgbImage& image) {
    QClipboard* clipboard = board();
    if (!clipboard || !image.isValid()) return false;
    // The QImage only wraps the caller's pixels at 4 bytes each, so a row 10 pixels wide spans 40
    // bytes; widening before the multiply keeps large widths from overflowing int.
    const QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                      image.height, static_cast<qsizetype>(image.width) * 4, QImage::Format_RGB32);
    clipboard->setImage(view.copy()); // the clipboard keeps its own pixels
    return true;
}

bool QtClipboard::clear() {
    QClipboard* clipboard = board();
    if (!clipboard) return false;
    clipboard->clear();
    return true;
}

} // namespace platform::qt
