#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// The program-wide lock between the window thread and timer-thread callbacks. It wraps a
// std::mutex and can be locked again by the thread that holds it, so window-thread code may
// nest its locked sections. Use it with std::lock_guard, std::unique_lock or std::scoped_lock.
class CriticalSection {
public:
    void lock();
    bool try_lock();
    void unlock();
    // True while any thread holds it (a callback of a fake timer runs on the test's thread and
    // must see a section its own thread holds as taken).
    bool isHeld() const { return owner_.load() != std::thread::id(); }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0; // changed only by the owner
};

CriticalSection& criticalSection();

// A periodic timer whose callback runs on a thread of its own, every periodMs milliseconds,
// holding criticalSection(). A period that comes while the callback still runs, or while
// another thread holds the critical section, is skipped, not queued: callbacks never overlap
// and never run in a burst to catch up.
//
// The callback must not wait for the window thread (stop() may be waiting for it there);
// it hands results over with Services::postToWindowThread().
class PeriodicTimer {
public:
    using Callback = std::function<void()>;
    virtual ~PeriodicTimer() = default; // implementations stop in their destructor

    // Restarts a running timer. false for a period < 1 ms, an empty callback, no thread, or
    // when called from the timer's own callback.
    virtual bool start(int periodMs, Callback callback) = 0;
    // After stop() returns the callback is not running and is never called again. Called
    // from the callback itself it only requests the end; the next stop() from elsewhere, or
    // the destructor, then waits for it. The callback may also destroy its timer.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Periods skipped since start, for the log.
    virtual std::uint64_t skippedPeriods() const = 0;
};

} // namespace platform
