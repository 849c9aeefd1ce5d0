#pragma once
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/periodictimer.h"
#include "platform/serialport.h"
#include "platform/timer.h"
#include "platform/tone.h"
#include "platform/workerthread.h"

#include <functional>
#include <memory>

namespace platform {

// The services of the window system that the core uses. The program installs the Qt
// implementation at start-up, tests install the fake one.
class Services {
public:
    virtual ~Services() = default;
    virtual Clock& clock() = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;
    // Keeps dispatching events and timers for `ms` milliseconds without spinning a core.
    virtual void waitDispatching(int ms) = 0;
    virtual MessageBoxPresenter& messageBoxes() = 0;
    virtual Tone& tone() = 0;

    // A closed port; create it on the window thread.
    virtual std::unique_ptr<SerialPort> createSerialPort() = 0;
    virtual Clipboard& clipboard() = 0;
    virtual std::unique_ptr<WorkerThread> createWorkerThread() = 0;
    virtual std::unique_ptr<PeriodicTimer> createPeriodicTimer() = 0;
    // Runs `call` on the window thread between events, later; callable from any thread.
    // This is how a timer-thread callback hands what it found to the window thread.
    virtual void postToWindowThread(std::function<void()> call) = 0;
};

// Everything of `inner`, except that `boxes` shows the message boxes: boxes without a screen,
// boxes of a test. Both must outlive it.
class ServicesWithMessageBoxes : public Services {
public:
    ServicesWithMessageBoxes(Services& inner, MessageBoxPresenter& boxes)
        : inner_(inner), boxes_(boxes) {}
    Clock& clock() override { return inner_.clock(); }
    std::unique_ptr<Timer> createTimer() override { return inner_.createTimer(); }
    void waitDispatching(int ms) override { inner_.waitDispatching(ms); }
    MessageBoxPresenter& messageBoxes() override { return boxes_; }
    Tone& tone() override { return inner_.tone(); }
    std::unique_ptr<SerialPort> createSerialPort() override { return inner_.createSerialPort(); }
    Clipboard& clipboard() override { return inner_.clipboard(); }
    std::unique_ptr<WorkerThread> createWorkerThread() override {
        return inner_.createWorkerThread();
    }
    std::unique_ptr<PeriodicTimer> createPeriodicTimer() override {
        return inner_.createPeriodicTimer();
    }
    void postToWindowThread(std::function<void()> call) override {
        inner_.postToWindowThread(std::move(call));
    }

private:
    Services& inner_;
    MessageBoxPresenter& boxes_;
};

// Installs the services used from now on; the caller keeps ownership. Passing nullptr
// uninstalls them, after which the core falls back to harmless defaults.
void install(Services* services);
Services& services();

// Shorthands for the most common calls.
inline std::uint32_t nowMs() {
    return services().clock().milliseconds();
}
inline void waitDispatching(int ms) {
    services().waitDispatching(ms);
}

} // namespace platform
