/*
 * StartWorker makes or reuses a worker whose thread calls round every kRoundPauseMs. Round queues
 * the handler onto the window thread together with the sensor and the worker.
 */
#include "acquisition/mythread.h"

#include "platform/services.h"

t_mythread::~t_mythread() {
    if (thread_) thread_->stop();
}

bool t_mythread::TerminationRequested() const {
    // A worker without a thread counts as asked to end.
    return !thread_ || thread_->stopRequested();
}

void t_mythread::round(platform::WorkerThread& worker) {
    worker.callOnWindowThread([this] {
        // The termination may have come while the call waited for the window thread.
        if (TerminationRequested() || !handler_) return;
        // The handler may end this worker (and destroy it) from inside: it runs on copies.
        const Handler handler = handler_;
        t_messsensor* sensor = sensor_;
        handler(sensor, *this);
    });
}

bool t_mythread::StartWorker(std::unique_ptr<t_mythread>& reference, t_messsensor* sensor,
                             int priority, Handler handler) {
    if (!reference) {
        reference.reset(new t_mythread());
        reference->sensor_ = sensor;
        reference->thread_ = platform::services().createWorkerThread();
    }
    reference->handler_ = std::move(handler);
    using Priority = platform::WorkerThread::Priority;
    const Priority p =
        priority >= 0 && priority <= 6 ? static_cast<Priority>(priority) : Priority::Normal;
    // A running worker keeps its thread and its priority; only the handler is replaced, and the
    // sensor set at creation stays.
    if (reference->thread_->isRunning()) return true;
    t_mythread* worker = reference.get();
    return reference->thread_->start(
        [worker](platform::WorkerThread& thread) { worker->round(thread); }, kRoundPauseMs, p);
}

void t_mythread::StopWorker(std::unique_ptr<t_mythread>& reference) {
    if (!reference) return;
    // The thread is stopped before the reset destroys the worker.
    reference->thread_->stop();
    reference.reset();
}
