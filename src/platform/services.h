#pragma once
#include "clock.h"
#include "messagebox.h"
#include "timer.h"
#include "tone.h"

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
};

// Installs the services used from now on; the caller keeps ownership. Passing nullptr
// uninstalls them, after which the core falls back to harmless defaults.
void install(Services* services);
Services& services();

// Shorthands for the most common calls.
inline std::uint32_t nowMs() { return services().clock().milliseconds(); }
inline void waitDispatching(int ms) { services().waitDispatching(ms); }

} // namespace platform
