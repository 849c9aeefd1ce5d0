#include "platform/qt/qtservices.h"

#include "platform/qt/qtserialport.h"
#include "platform/qt/qtworkerthread.h"
#include "platform/threadperiodictimer.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <clocale>

namespace platform::qt {
namespace {

class QtTimer : public Timer {
public:
    QtTimer() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
    }
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

} // namespace

void FixNumberConventions() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
}

std::unique_ptr<Timer> QtServices::createTimer() {
    return std::make_unique<QtTimer>();
}

void QtServices::waitDispatching(int ms) {
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // A nested loop sleeps in the event dispatcher until the next event or the deadline,
    // so timers and window messages go on without a busy core.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<SerialPort> QtServices::createSerialPort() {
    return std::make_unique<QtSerialPort>();
}

std::unique_ptr<WorkerThread> QtServices::createWorkerThread() {
    return std::make_unique<QtWorkerThread>();
}

std::unique_ptr<PeriodicTimer> QtServices::createPeriodicTimer() {
    return std::make_unique<ThreadPeriodicTimer>();
}

void QtServices::postToWindowThread(std::function<void()> call) {
    // Without an application there is no window thread to run it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

void QtTone::play(int, int) {
    // Qt has no tone generator; the system bell is the signal that is always there.
    beep();
}

void QtTone::beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

} // namespace platform::qt
