#pragma once
#include <functional>

namespace platform {

// A thread that runs one step again and again and can hand calls synchronously to the window
// thread, for polls that must run as often as the window thread can take them.
//
// Start, stop and destroy it on the window thread. stop() is safe while a hand-over is
// pending or even running (the handed-over call may stop or destroy its own worker): the
// hand-over is then abandoned and the worker ends without waiting for the window thread.
class WorkerThread {
public:
    // Thread priorities from idle to time-critical; the system may ignore them.
    enum class Priority { Idle, Lowest, Low, Normal, High, Highest, TimeCritical };
    // Runs on the worker thread; `worker` is this object, for callOnWindowThread().
    using Step = std::function<void(WorkerThread& worker)>;

    virtual ~WorkerThread() = default; // implementations stop in their destructor

    // Runs `step`, waits `intervalMs` (0: goes on at once), and so on until stop(). A worker
    // that runs is stopped first. false when no thread could be started.
    virtual bool start(Step step, int intervalMs = 0, Priority priority = Priority::Normal) = 0;
    // Requests the end and waits for it, except when called from the worker itself.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // For a step that loops by itself.
    virtual bool stopRequested() const = 0;

    // From the worker: runs `call` on the window thread and waits until it has run; true when
    // it ran to its end. False, without running it, once stop was requested, and false when
    // stop() came from inside the call (the worker then no longer waits for its end).
    virtual bool callOnWindowThread(std::function<void()> call) = 0;
};

} // namespace platform
