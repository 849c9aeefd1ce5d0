#pragma once
#include "platform/workerthread.h"

#include <memory>

class QThread;

namespace platform::qt {

// A worker on a QThread. Its hand-over posts the call to the window thread's event queue and
// waits on a condition that stop() can also release; a blocking queued connection could not
// be released, and a stop from inside the handed-over call would wait for itself.
class QtWorkerThread : public WorkerThread {
public:
    QtWorkerThread();
    ~QtWorkerThread() override;
    bool start(Step step, int intervalMs, Priority priority) override;
    void stop() override;
    bool isRunning() const override;
    bool stopRequested() const override;
    bool callOnWindowThread(std::function<void()> call) override;

    struct Shared;
    struct HandOver;

private:
    std::shared_ptr<Shared>
        shared_; // outlives this object while the thread or a posted call needs it
    std::unique_ptr<QThread> thread_;
};

} // namespace platform::qt
