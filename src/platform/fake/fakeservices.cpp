#include "fakeservices.h"

#include <algorithm>

namespace platform::fake {

FakeTimer::FakeTimer(FakeServices& owner) : owner_(owner) { owner_.timers_.push_back(this); }

FakeTimer::~FakeTimer() { std::erase(owner_.timers_, this); }

void FakeTimer::start(int intervalMs) {
    interval_ = std::max(1, intervalMs);
    active_ = true;
    due_ = owner_.clock_.milliseconds() + static_cast<std::uint32_t>(interval_);
}

void FakeTimer::stop() { active_ = false; }

FakeServices::FakeServices() = default;
FakeServices::~FakeServices() = default;

std::unique_ptr<Timer> FakeServices::createTimer() { return std::make_unique<FakeTimer>(*this); }

FakeTimer* FakeServices::nextDue(std::uint32_t until) {
    const std::uint32_t now = clock_.milliseconds();
    FakeTimer* best = nullptr;
    for (FakeTimer* t : timers_) {
        if (!t->active_) continue;
        const std::uint32_t wait = t->due_ - now; // wrap-safe distance
        if (wait > until - now) continue;
        if (!best || wait < best->due_ - now) best = t;
    }
    return best;
}

void FakeServices::advance(std::uint32_t ms) {
    const std::uint32_t until = clock_.milliseconds() + ms;
    while (FakeTimer* t = nextDue(until)) {
        clock_.set(t->due_);
        t->due_ += static_cast<std::uint32_t>(t->interval_);
        t->fire(); // may stop, restart or destroy timers, so search again afterwards
    }
    clock_.set(until);
}

void FakeServices::waitDispatching(int ms) {
    if (ms <= 0) return;
    waited_ += ms;
    advance(static_cast<std::uint32_t>(ms));
}

int FakeServices::show(const MessageBoxRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) return 2;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void FakeServices::play(int frequencyHz, int durationMs) {
    tones_.push_back({frequencyHz, durationMs});
}

} // namespace platform::fake
