/*
 * Runs a callback every period on its own std::thread, serialised with other code through one
 * process-wide reentrant critical section; a period whose callback cannot take the section is
 * counted as skipped, not delayed. The timer and its thread share a State through shared_ptr, so
 * the thread can go on using it after the timer object is destroyed. stop() and the destructor
 * join the thread, except when called from the timer's own callback, recognised through a
 * thread-local pointer; then they only request the stop.
 */
#include "platform/threadperiodictimer.h"

#include <system_error>

namespace platform {

void CriticalSection::lock() {
    const std::thread::id self = std::this_thread::get_id();
    // Only the owning thread can find its own id here, so a nested lock just counts depth.
    if (owner_.load() == self) {
        ++depth_;
        return;
    }
    mutex_.lock();
    owner_.store(self);
    depth_ = 1;
}

bool CriticalSection::try_lock() {
    const std::thread::id self = std::this_thread::get_id();
    if (owner_.load() == self) {
        ++depth_;
        return true;
    }
    if (!mutex_.try_lock()) return false;
    owner_.store(self);
    depth_ = 1;
    return true;
}

void CriticalSection::unlock() {
    // Expects the calling thread to hold the section; only the outermost unlock releases the
    // mutex.
    if (--depth_ > 0) return;
    owner_.store(std::thread::id());
    mutex_.unlock();
}

CriticalSection& criticalSection() {
    static CriticalSection section;
    return section;
}

NextPeriod nextPeriodAfter(std::chrono::steady_clock::time_point due,
                           std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::duration period) {
    // The deadline is rounded up to whole periods, so it is never before now: due 0, period 10,
    // now 25 gives behind 15, skipped (15+9)/10 = 2, deadline 30.
    NextPeriod next{due + period, 0};
    if (next.deadline >= now) return next;
    const auto behind = now - next.deadline;
    next.skipped = static_cast<std::uint64_t>(
        (behind + period - std::chrono::steady_clock::duration(1)) / period);
    next.deadline += period * static_cast<std::chrono::steady_clock::rep>(next.skipped);
    return next;
}

struct ThreadPeriodicTimer::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> skipped{0};
    Callback callback;
    std::chrono::steady_clock::duration period{};
};

namespace {
// The timer whose callback runs on this thread, to recognise calls from inside a callback.
thread_local const void* runningTimer = nullptr;
} // namespace

void ThreadPeriodicTimer::run(State& state) {
    runningTimer = &state;
    using clock = std::chrono::steady_clock;
    clock::time_point due = clock::now() + state.period;
    std::unique_lock lock(state.mutex);
    // The predicate makes wait_until return true only on a stop request; each timeout runs one
    // period.
    while (!state.wake.wait_until(lock, due, [&] { return state.stopping.load(); })) {
        // Released during the callback so that requestStop() is not blocked by it.
        lock.unlock();
        {
            std::unique_lock section(criticalSection(), std::try_to_lock);
            if (section.owns_lock())
                state.callback();
            else
                ++state.skipped; // someone holds the section: this period is lost, not deferred
        }
        const NextPeriod next = nextPeriodAfter(due, clock::now(), state.period);
        due = next.deadline;
        state.skipped += next.skipped;
        lock.lock();
    }
    state.running = false;
}

ThreadPeriodicTimer::~ThreadPeriodicTimer() {
    if (state_ && runningTimer == state_.get()) {
        // Destroyed by its own callback: the thread cannot be joined from itself; it ends by
        // itself on the state it shares.
        requestStop();
        if (thread_.joinable()) thread_.detach();
        return;
    }
    stop();
}

void ThreadPeriodicTimer::requestStop() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
}

bool ThreadPeriodicTimer::start(int periodMs, Callback callback) {
    // Stopping from the own callback cannot join, so a new thread would replace one still running.
    if (state_ && runningTimer == state_.get()) return false; // its own thread is still in use
    stop();
    if (periodMs < 1 || !callback) return false;
    auto state = std::make_shared<State>();
    state->callback = std::move(callback);
    state->period = std::chrono::milliseconds(periodMs);
    // Set before the thread starts so that isActive() is true as soon as start() returns.
    state->running = true;
    try {
        thread_ = std::thread([state] { run(*state); });
    } catch (const std::system_error&) {
        return false;
    }
    // On failure state_ keeps the stopped previous state, so isActive() stays false.
    state_ = std::move(state);
    return true;
}

void ThreadPeriodicTimer::stop() {
    requestStop();
    // From the callback only the request: the owner's next stop() or the destructor joins.
    if (state_ && runningTimer == state_.get()) return;
    if (thread_.joinable()) thread_.join();
}

bool ThreadPeriodicTimer::isActive() const {
    return state_ && state_->running && !state_->stopping;
}

std::uint64_t ThreadPeriodicTimer::skippedPeriods() const {
    return state_ ? state_->skipped.load() : 0;
}

} // namespace platform
