#pragma once
#include "../services.h"

#include <deque>
#include <vector>

namespace platform::fake {

class FakeClock : public Clock {
public:
    std::uint32_t milliseconds() const override { return now_; }
    void set(std::uint32_t ms) { now_ = ms; }
    void advance(std::uint32_t ms) { now_ += ms; }

private:
    std::uint32_t now_ = 0;
};

class FakeServices;

// A timer that fires when the fake clock passes its due time inside FakeServices::advance.
class FakeTimer : public Timer {
public:
    explicit FakeTimer(FakeServices& owner);
    ~FakeTimer() override;
    void start(int intervalMs) override;
    void stop() override;
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }

private:
    friend class FakeServices;
    FakeServices& owner_;
    int interval_ = 0;
    bool active_ = false;
    std::uint32_t due_ = 0;
};

struct PlayedTone {
    int frequencyHz;
    int durationMs;
};

// Clock, timers, event pump, message boxes and tone for tests. Time moves only when a test
// or the code under test says so; message boxes answer from a queue (Cancel when it is
// empty) and are recorded; tones are recorded.
class FakeServices : public Services, private MessageBoxPresenter, private Tone {
public:
    FakeServices();
    ~FakeServices() override;

    Clock& clock() override { return clock_; }
    std::unique_ptr<Timer> createTimer() override;
    void waitDispatching(int ms) override;
    MessageBoxPresenter& messageBoxes() override { return *this; }
    Tone& tone() override { return *this; }

    // Moves the clock forward by `ms`, firing every timer that falls due on the way, in
    // the order of their due times.
    void advance(std::uint32_t ms);
    FakeClock& fakeClock() { return clock_; }

    void queueAnswer(int result) { answers_.push_back(result); }
    const std::vector<MessageBoxRequest>& shownBoxes() const { return shown_; }
    const std::vector<PlayedTone>& playedTones() const { return tones_; }
    int beeps() const { return beeps_; }
    int totalWaitedMs() const { return waited_; }

private:
    friend class FakeTimer;
    int show(const MessageBoxRequest& request) override;
    void play(int frequencyHz, int durationMs) override;
    void beep() override { ++beeps_; }
    FakeTimer* nextDue(std::uint32_t until);

    FakeClock clock_;
    std::vector<FakeTimer*> timers_;
    std::deque<int> answers_;
    std::vector<MessageBoxRequest> shown_;
    std::vector<PlayedTone> tones_;
    int beeps_ = 0;
    int waited_ = 0;
};

} // namespace platform::fake
