#pragma once
#include "clipboard.h"
#include "clock.h"
#include "messagebox.h"
#include "periodictimer.h"
#include "serialport.h"
#include "timer.h"
#include "tone.h"
#include "workerthread.h"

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

// Installs the services used from now on; the caller keeps ownership. Passing nullptr
// uninstalls them, after which the core falls back to harmless defaults.
void install(Services* services);
Services& services();

// Shorthands for the most common calls.
inline std::uint32_t nowMs() { return services().clock().milliseconds(); }
inline void waitDispatching(int ms) { services().waitDispatching(ms); }

} // namespace platform
