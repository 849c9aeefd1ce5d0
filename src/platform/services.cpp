#include "services.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

// Used before the program or a test installs its services: time runs, timers never fire,
// message boxes answer Cancel, tones stay silent.
class SteadyClock : public Clock {
public:
    std::uint32_t milliseconds() const override {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds_t>(steady_clock::now().time_since_epoch()).count());
    }

private:
    using milliseconds_t = std::chrono::milliseconds;
};

class InertTimer : public Timer {
public:
    void start(int intervalMs) override {
        interval_ = intervalMs;
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }

private:
    int interval_ = 0;
    bool active_ = false;
};

class CancellingMessageBoxes : public MessageBoxPresenter {
public:
    int show(const MessageBoxRequest&) override { return 2; }
};

class SilentTone : public Tone {
public:
    void play(int, int) override {}
    void beep() override {}
};

class FallbackServices : public Services {
public:
    Clock& clock() override { return clock_; }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<InertTimer>(); }
    void waitDispatching(int ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    MessageBoxPresenter& messageBoxes() override { return boxes_; }
    Tone& tone() override { return tone_; }

private:
    SteadyClock clock_;
    CancellingMessageBoxes boxes_;
    SilentTone tone_;
};

FallbackServices& fallback() {
    static FallbackServices instance;
    return instance;
}

Services* installed = nullptr;

} // namespace

void install(Services* services) { installed = services; }

Services& services() { return installed ? *installed : fallback(); }

} // namespace platform
