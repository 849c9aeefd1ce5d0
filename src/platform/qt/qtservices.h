#pragma once
#include "platform/qt/messagedialog.h"
#include "platform/qt/qtclipboard.h"
#include "platform/services.h"

#include <QElapsedTimer>

namespace platform::qt {

class QtClock : public Clock {
public:
    QtClock() { reference_.start(); }
    std::uint32_t milliseconds() const override {
        return static_cast<std::uint32_t>(reference_.elapsed());
    }

private:
    QElapsedTimer reference_; // monotonic
};

class QtTone : public Tone {
public:
    void play(int frequencyHz, int durationMs) override;
    void beep() override;
};

// Numbers in files, settings and input always use "." — whatever the desktop's region is.
// Call after the Qt application object exists (it takes the region from the environment).
void FixNumberConventions();

// The services of the running program, on the Qt event loop of the window thread.
class QtServices : public Services {
public:
    Clock& clock() override { return clock_; }
    std::unique_ptr<Timer> createTimer() override;
    void waitDispatching(int ms) override;
    MessageBoxPresenter& messageBoxes() override { return boxes_; }
    Tone& tone() override { return tone_; }
    std::unique_ptr<SerialPort> createSerialPort() override;
    Clipboard& clipboard() override { return clipboard_; }
    std::unique_ptr<WorkerThread> createWorkerThread() override;
    std::unique_ptr<PeriodicTimer> createPeriodicTimer() override;
    void postToWindowThread(std::function<void()> call) override;

private:
    QtClock clock_;
    MessageBoxes boxes_;
    QtTone tone_;
    QtClipboard clipboard_;
};

} // namespace platform::qt
