#pragma once
#include "platform/services.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platformtest {

// Keeps dispatching events until `done` holds or the guard runs out; the guard only keeps a
// broken build from hanging the suite.
inline bool dispatchUntil(platform::Services& services, const std::function<bool()>& done,
                          int guardMs = 10000) {
    const std::uint32_t start = services.clock().milliseconds();
    while (!done()) {
        if (services.clock().milliseconds() - start > static_cast<std::uint32_t>(guardMs))
            return done();
        services.waitDispatching(5);
    }
    return true;
}

// Ends the process when a scope that must not deadlock does not end: a hung test would
// otherwise stall the whole suite instead of failing it.
class DeadlockGuard {
public:
    explicit DeadlockGuard(std::string what, int guardMs = 20000)
        : thread_([this, what = std::move(what), guardMs] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::milliseconds(guardMs),
                                   [this] { return done_; })) {
                  std::fprintf(stderr, "deadlock: %s did not end\n", what.c_str());
                  std::_Exit(3);
              }
          }) {}
    ~DeadlockGuard() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace platformtest
