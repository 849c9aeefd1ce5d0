#pragma once
#include "platform/fake/fakeserialport.h"
#include "platform/services.h"

#include <deque>
#include <functional>
#include <mutex>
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

// A worker whose steps run only when the test says so (FakeServices::stepWorkers), in the
// test's thread, which stands for both the worker and the window thread.
class FakeWorkerThread : public WorkerThread {
public:
    explicit FakeWorkerThread(FakeServices& owner);
    ~FakeWorkerThread() override;
    bool start(Step step, int intervalMs, Priority priority) override;
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    bool stopRequested() const override { return !running_; }
    bool callOnWindowThread(std::function<void()> call) override;

    void step(); // one round of the loop when running
    int intervalMs() const { return intervalMs_; }
    Priority priority() const { return priority_; }
    int handOvers() const { return handOvers_; }

private:
    FakeServices& owner_;
    Step step_;
    bool running_ = false;
    int intervalMs_ = 0;
    Priority priority_ = Priority::Normal;
    int handOvers_ = 0;
};

// A periodic timer on the fake clock. Its callback runs inside FakeServices::advance, in the
// test's thread, holding the critical section; a period that finds the section held (by the
// test's own code, or by the callback itself waiting inside) is skipped as on a real thread.
class FakePeriodicTimer : public PeriodicTimer {
public:
    explicit FakePeriodicTimer(FakeServices& owner);
    bool start(int periodMs, Callback callback) override;
    void stop() override { timer_->stop(); }
    bool isActive() const override { return timer_->isActive(); }
    std::uint64_t skippedPeriods() const override { return skipped_; }
    int periodMs() const { return timer_->interval(); }

private:
    void period();
    std::unique_ptr<Timer> timer_;
    Callback callback_;
    std::uint64_t skipped_ = 0;
};

// The clipboard in memory. An unavailable clipboard reads as empty and refuses to change,
// like one that another program keeps open.
class FakeClipboard : public Clipboard {
public:
    std::string text() override { return available_ ? text_ : std::string(); }
    bool setText(const std::string& text) override;
    bool setImage(const RgbImage& image) override;
    bool clear() override;

    void setAvailable(bool available) { available_ = available; }
    const RgbImage& image() const { return image_; } // the last picture put, while it lasts
    bool holdsImage() const { return holdsImage_; }

private:
    bool available_ = true;
    std::string text_;
    RgbImage image_;
    bool holdsImage_ = false;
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
    std::unique_ptr<SerialPort> createSerialPort() override;
    Clipboard& clipboard() override { return clipboard_; }
    std::unique_ptr<WorkerThread> createWorkerThread() override;
    std::unique_ptr<PeriodicTimer> createPeriodicTimer() override;
    void postToWindowThread(std::function<void()> call) override;

    // Moves the clock forward by `ms`, firing every timer that falls due on the way, in
    // the order of their due times, and running posted calls before each timer.
    void advance(std::uint32_t ms);
    // Runs the calls posted to the window thread so far (and those they post).
    void runPosted();

    // The device at COM n, connected on first use; a COM number without one is not found.
    FakeSerialDevice& serialDevice(int comNumber) { return devices_.connect(comNumber); }
    FakeClipboard& fakeClipboard() { return clipboard_; }
    // Runs one step of every running worker, `rounds` times.
    void stepWorkers(int rounds = 1);
    const std::vector<FakeWorkerThread*>& workers() const { return workers_; }
    FakeClock& fakeClock() { return clock_; }

    void queueAnswer(int result) { answers_.push_back(result); }
    // Runs inside every box shown, as the events a modal loop dispatches while the box waits.
    std::function<void(const MessageBoxRequest&)> whileShown;
    // Notices answered by confirmOpenNotice instead of from the queue.
    int confirmedBoxes() const { return confirmed_; }
    const std::vector<MessageBoxRequest>& shownBoxes() const { return shown_; }
    const std::vector<PlayedTone>& playedTones() const { return tones_; }
    int beeps() const { return beeps_; }
    int totalWaitedMs() const { return waited_; }

private:
    friend class FakeTimer;
    friend class FakeWorkerThread;
    int show(const MessageBoxRequest& request) override;
    bool confirmOpenNotice() override;
    void play(int frequencyHz, int durationMs) override;
    void beep() override { ++beeps_; }
    FakeTimer* nextDue(std::uint32_t until);

    FakeClock clock_;
    std::vector<FakeTimer*> timers_;
    FakeSerialDevices devices_;
    FakeClipboard clipboard_;
    std::vector<FakeWorkerThread*> workers_;
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
    std::deque<int> answers_;
    std::vector<MessageBoxRequest> shown_;
    std::vector<PlayedTone> tones_;
    int beeps_ = 0;
    int waited_ = 0;
    const MessageBoxRequest* showing_ = nullptr; // the innermost box shown now
    bool confirmPending_ = false;
    int confirmed_ = 0;
};

} // namespace platform::fake
