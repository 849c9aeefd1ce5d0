#pragma once
#include "platform/periodictimer.h"

#include <chrono>
#include <condition_variable>
#include <memory>

namespace platform {

// The periodic timer on a std::thread, for the program and the command line alike.
class ThreadPeriodicTimer : public PeriodicTimer {
public:
    ThreadPeriodicTimer() = default;
    ~ThreadPeriodicTimer() override;
    bool start(int periodMs, Callback callback) override;
    void stop() override;
    bool isActive() const override;
    std::uint64_t skippedPeriods() const override;

private:
    struct State;
    static void run(State& state);
    void requestStop();
    std::shared_ptr<State> state_; // shared with the thread, which may outlive a stop from itself
    std::thread thread_;
};

// The deadline of the next period after a callback that was due at `due` ended at `now`:
// every period whose deadline already lies before `now` is skipped. A deadline equal to
// `now` is kept.
struct NextPeriod {
    std::chrono::steady_clock::time_point deadline;
    std::uint64_t skipped = 0;
};
NextPeriod nextPeriodAfter(std::chrono::steady_clock::time_point due,
                           std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::duration period);

} // namespace platform
