/*
 * Runs time, timers, workers, posted calls, the clipboard and message boxes by hand for tests.
 * Timers and workers join their FakeServices' lists on construction and leave them on destruction,
 * so they must be destroyed before it. advance() runs posted calls, then repeatedly fires the
 * active timer due soonest within the target, setting the clock to that due time first. It ends
 * with the clock at the target. Workers step only in stepWorkers().
 */
#include "platform/fake/fakeservices.h"

#include <algorithm>

namespace platform::fake {

FakeTimer::FakeTimer(FakeServices& owner) : owner_(owner) {
    owner_.timers_.push_back(this);
}

FakeTimer::~FakeTimer() {
    std::erase(owner_.timers_, this);
}

void FakeTimer::start(int intervalMs) {
    // An interval below 1 becomes 1, because with 0 advance() would refire the timer at the same
    // instant without end. A restart counts from the current time.
    interval_ = std::max(1, intervalMs);
    active_ = true;
    due_ = owner_.clock_.milliseconds() + static_cast<std::uint32_t>(interval_);
}

void FakeTimer::stop() {
    active_ = false;
}

FakeServices::FakeServices() = default;
FakeServices::~FakeServices() = default;

std::unique_ptr<Timer> FakeServices::createTimer() {
    return std::make_unique<FakeTimer>(*this);
}

FakeTimer* FakeServices::nextDue(std::uint32_t until) {
    const std::uint32_t now = clock_.milliseconds();
    FakeTimer* best = nullptr;
    for (FakeTimer* t : timers_) {
        if (!t->active_) continue;
        // Distances from now survive wrap-around. With now 0xFFFFFFF0 and until 0x10, a timer due
        // at 0x05 waits 0x15, within the limit 0x20. A timer due exactly at until counts, and ties
        // go to the earlier-registered timer.
        const std::uint32_t wait = t->due_ - now; // wrap-safe distance
        if (wait > until - now) continue;
        if (!best || wait < best->due_ - now) best = t;
    }
    return best;
}

void FakeServices::advance(std::uint32_t ms) {
    // Example: timers of 10 and 25 ms started at 0, then advance(50), fire at 10, 20, 25, 30, 40,
    // then 50 twice, and the clock ends at 50.
    const std::uint32_t until = clock_.milliseconds() + ms;
    runPosted();
    while (FakeTimer* t = nextDue(until)) {
        clock_.set(t->due_);
        // Rescheduling before fire() lets a restart or stop inside the handler override it.
        t->due_ += static_cast<std::uint32_t>(t->interval_);
        t->fire(); // may stop, restart or destroy timers, so search again afterwards
        runPosted();
    }
    clock_.set(until);
}

void FakeServices::runPosted() {
    for (;;) {
        std::function<void()> call;
        {
            // The lock is held only to pop, so a call may post more calls, which this loop also
            // runs.
            std::lock_guard lock(postedMutex_);
            if (posted_.empty()) return;
            call = std::move(posted_.front());
            posted_.pop_front();
        }
        call();
    }
}

void FakeServices::postToWindowThread(std::function<void()> call) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(call));
}

std::unique_ptr<SerialPort> FakeServices::createSerialPort() {
    return std::make_unique<FakeSerialPort>(devices_);
}

std::unique_ptr<WorkerThread> FakeServices::createWorkerThread() {
    return std::make_unique<FakeWorkerThread>(*this);
}

std::unique_ptr<PeriodicTimer> FakeServices::createPeriodicTimer() {
    return std::make_unique<FakePeriodicTimer>(*this);
}

void FakeServices::stepWorkers(int rounds) {
    for (int round = 0; round < rounds; ++round) {
        // A step may stop or destroy workers, its own included.
        const std::vector<FakeWorkerThread*> snapshot = workers_;
        for (FakeWorkerThread* worker : snapshot) {
            // Workers created during a round are not in the snapshot and wait for the next round.
            if (std::find(workers_.begin(), workers_.end(), worker) != workers_.end())
                worker->step();
        }
    }
}

FakeWorkerThread::FakeWorkerThread(FakeServices& owner) : owner_(owner) {
    owner_.workers_.push_back(this);
}

FakeWorkerThread::~FakeWorkerThread() {
    std::erase(owner_.workers_, this);
}

bool FakeWorkerThread::start(Step step, int intervalMs, Priority priority) {
    if (!step) return false;
    step_ = std::move(step);
    // Negative intervals become 0. The interval is only recorded, since steps run only when the
    // test calls stepWorkers().
    intervalMs_ = std::max(0, intervalMs);
    priority_ = priority;
    running_ = true;
    return true;
}

void FakeWorkerThread::step() {
    if (!running_) return;
    const Step step = step_; // the step may restart or destroy this worker
    step(*this);
}

bool FakeWorkerThread::callOnWindowThread(std::function<void()> call) {
    if (!running_ || !call) return false;
    ++handOvers_;
    // Runs the call at once, in the caller's thread. handOvers_ counts accepted calls, and a
    // stopped worker refuses them.
    call();
    return true;
}

FakePeriodicTimer::FakePeriodicTimer(FakeServices& owner) : timer_(owner.createTimer()) {
    timer_->setHandler([this] { period(); });
}

bool FakePeriodicTimer::start(int periodMs, Callback callback) {
    // Stopping first means a refused start leaves the timer stopped; a successful start resets the
    // skip count.
    timer_->stop();
    if (periodMs < 1 || !callback) return false;
    callback_ = std::move(callback);
    skipped_ = 0;
    timer_->start(periodMs);
    return true;
}

void FakePeriodicTimer::period() {
    CriticalSection& section = criticalSection();
    if (section.isHeld()) {
        ++skipped_;
        return;
    }
    std::lock_guard lock(section);
    // Copied so that the callback may replace itself through start() while it runs.
    const Callback callback = callback_;
    callback();
}

bool FakeClipboard::setText(const std::string& text) {
    if (!available_) return false;
    text_ = text;
    holdsImage_ = false;
    image_ = {};
    return true;
}

bool FakeClipboard::setImage(const RgbImage& image) {
    if (!available_ || !image.isValid()) return false;
    image_ = image;
    holdsImage_ = true;
    text_.clear();
    return true;
}

bool FakeClipboard::clear() {
    if (!available_) return false;
    text_.clear();
    image_ = {};
    holdsImage_ = false;
    return true;
}

void FakeServices::waitDispatching(int ms) {
    if (ms <= 0) return;
    waited_ += ms;
    advance(static_cast<std::uint32_t>(ms));
}

int FakeServices::show(const MessageBoxRequest& request) {
    shown_.push_back(request);
    // whileShown may show nested boxes; showing_ is restored afterwards so that confirmOpenNotice
    // targets the innermost box.
    if (whileShown) {
        const MessageBoxRequest* outer = showing_;
        showing_ = &request;
        whileShown(request);
        showing_ = outer;
    }
    // A pending confirmation outranks the queue. It returns the default button's result, or 2, the
    // empty-queue answer, when there are no buttons.
    if (confirmPending_) {
        confirmPending_ = false;
        ++confirmed_;
        if (request.buttons.empty()) return 2;
        return request.buttons[static_cast<size_t>(request.defaultIndex)].result;
    }
    if (answers_.empty()) return 2;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool FakeServices::confirmOpenNotice() {
    // Only a box being shown now that has exactly one button can be confirmed. The answer comes
    // when show() resumes after whileShown.
    if (!showing_ || showing_->buttons.size() != 1) return false;
    confirmPending_ = true;
    return true;
}

void FakeServices::play(int frequencyHz, int durationMs) {
    tones_.push_back({frequencyHz, durationMs});
}

} // namespace platform::fake
