#include "platform/qt/qtworkerthread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::qt {

struct QtWorkerThread::HandOver {
    enum class State { Posted, Running, Done, Cancelled };
    std::function<void()> call;
    State state = State::Posted;
    bool released = false; // stop() came from inside the running call: do not wait for its end
};

struct QtWorkerThread::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::shared_ptr<HandOver> current;
};

namespace {

bool onWindowThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QThread::Priority toQt(WorkerThread::Priority priority) {
    switch (priority) {
    case WorkerThread::Priority::Idle:
        return QThread::IdlePriority;
    case WorkerThread::Priority::Lowest:
        return QThread::LowestPriority;
    case WorkerThread::Priority::Low:
        return QThread::LowPriority;
    case WorkerThread::Priority::Normal:
        break;
    case WorkerThread::Priority::High:
        return QThread::HighPriority;
    case WorkerThread::Priority::Highest:
        return QThread::HighestPriority;
    case WorkerThread::Priority::TimeCritical:
        return QThread::TimeCriticalPriority;
    }
    return QThread::NormalPriority;
}

} // namespace

QtWorkerThread::QtWorkerThread() : shared_(std::make_shared<Shared>()) {
    shared_->stopping = true; // not started
}

QtWorkerThread::~QtWorkerThread() {
    stop();
    if (thread_ && thread_.get() == QThread::currentThread()) {
        // Destroyed by its own step: the loop ends by itself on the shared state; the thread
        // object goes once it has finished.
        QThread* thread = thread_.release();
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
}

bool QtWorkerThread::start(Step step, int intervalMs, Priority priority) {
    stop();
    if (!step) return false;
    // A fresh state per run: calls still posted by an earlier run find it stopped.
    auto shared = std::make_shared<Shared>();
    const auto interval = std::chrono::milliseconds(std::max(0, intervalMs));
    std::unique_ptr<QThread> thread(
        QThread::create([this, shared, step = std::move(step), interval] {
            for (;;) {
                {
                    std::lock_guard lock(shared->mutex);
                    if (shared->stopping) return;
                }
                step(*this);
                std::unique_lock lock(shared->mutex);
                if (interval.count() > 0)
                    shared->changed.wait_for(lock, interval, [&] { return shared->stopping; });
                if (shared->stopping) return;
            }
        }));
    shared_ = shared;
    thread_ = std::move(thread);
    thread_->start(toQt(priority));
    return true;
}

void QtWorkerThread::stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        if (shared_->current && shared_->current->state == HandOver::State::Running &&
            onWindowThread())
            shared_->current->released = true;
    }
    shared_->changed.notify_all();
    if (!thread_ || thread_.get() == QThread::currentThread()) return;
    thread_->wait();
}

bool QtWorkerThread::isRunning() const {
    if (!thread_ || !thread_->isRunning()) return false;
    std::lock_guard lock(shared_->mutex);
    return !shared_->stopping;
}

bool QtWorkerThread::stopRequested() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->stopping;
}

bool QtWorkerThread::callOnWindowThread(std::function<void()> call) {
    if (!call) return false;
    if (onWindowThread()) { // nothing to hand over
        if (stopRequested()) return false;
        call();
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;

    const std::shared_ptr<Shared> shared = shared_;
    auto handOver = std::make_shared<HandOver>();
    handOver->call = std::move(call);
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stopping) return false;
        shared->current = handOver;
    }
    QMetaObject::invokeMethod(
        app,
        [shared, handOver] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->stopping || handOver->state != HandOver::State::Posted) {
                    handOver->state = HandOver::State::Cancelled;
                    return; // the worker has gone on; stop was requested before this ran
                }
                handOver->state = HandOver::State::Running;
            }
            handOver->call();
            {
                std::lock_guard lock(shared->mutex);
                handOver->state = HandOver::State::Done;
            }
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] {
        return handOver->state == HandOver::State::Done || handOver->released ||
               (shared->stopping && handOver->state != HandOver::State::Running);
    });
    const bool done = handOver->state == HandOver::State::Done;
    if (handOver->state == HandOver::State::Posted) handOver->state = HandOver::State::Cancelled;
    if (shared->current == handOver) shared->current.reset();
    return done;
}

} // namespace platform::qt
