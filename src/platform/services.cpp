#include "platform/services.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Used before the program or a test installs its services: time runs, timers never fire,
// message boxes answer Cancel, tones stay silent, no serial port opens, the clipboard is
// empty, worker threads and periodic timers do not start. Posted calls run in the next
// waitDispatching().
class SteadyClock : public Clock {
public:
    std::uint32_t milliseconds() const override {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds_t>(steady_clock::now().time_since_epoch()).count());
    }

private:
    using milliseconds_t = std::chrono::milliseconds;
};

class InertTimer : public Timer {
public:
    void start(int intervalMs) override {
        interval_ = intervalMs;
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }

private:
    int interval_ = 0;
    bool active_ = false;
};

class CancellingMessageBoxes : public MessageBoxPresenter {
public:
    int show(const MessageBoxRequest&) override { return 2; }
};

class SilentTone : public Tone {
public:
    void play(int, int) override {}
    void beep() override {}
};

class AbsentSerialPort : public SerialPort {
public:
    using SerialPort::write;
    bool open(int) override { return setError(SerialError::NotFound); }
    void close() override { setError(SerialError::None); }
    bool isOpen() const override { return false; }
    int portNumber() const override { return 0; }
    std::string devicePath() const override { return {}; }
    bool setLineSettings(const LineSettings& settings) override {
        settings_ = settings;
        return setError(SerialError::None);
    }
    std::optional<LineSettings> lineSettings() override {
        setError(SerialError::None);
        return settings_;
    }
    bool setBufferSizes(int, int) override { return setError(SerialError::None); }
    int inputQueue() override { return closed(); }
    int outputQueue() override { return closed(); }
    int read(char*, int) override { return closed(); }
    int write(const char*, int) override { return closed(); }
    bool purge(bool, bool) override { return setError(SerialError::NotOpen); }
    std::optional<ModemLines> modemLines() override { return std::nullopt; }
    bool setDtr(bool) override { return setError(SerialError::NotOpen); }
    bool setRts(bool) override { return setError(SerialError::NotOpen); }
    unsigned takeLineErrors() override { return 0; }

private:
    int closed() {
        setError(SerialError::NotOpen);
        return -1;
    }
    LineSettings settings_;
};

class EmptyClipboard : public Clipboard {
public:
    std::string text() override { return {}; }
    bool setText(const std::string&) override { return false; }
    bool setImage(const RgbImage&) override { return false; }
    bool clear() override { return false; }
};

class InertWorker : public WorkerThread {
public:
    bool start(Step, int, Priority) override { return false; }
    void stop() override {}
    bool isRunning() const override { return false; }
    bool stopRequested() const override { return true; }
    bool callOnWindowThread(std::function<void()>) override { return false; }
};

class InertPeriodicTimer : public PeriodicTimer {
public:
    bool start(int, Callback) override { return false; }
    void stop() override {}
    bool isActive() const override { return false; }
    std::uint64_t skippedPeriods() const override { return 0; }
};

class FallbackServices : public Services {
public:
    Clock& clock() override { return clock_; }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<InertTimer>(); }
    void waitDispatching(int ms) override {
        runPosted();
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    MessageBoxPresenter& messageBoxes() override { return boxes_; }
    Tone& tone() override { return tone_; }
    std::unique_ptr<SerialPort> createSerialPort() override {
        return std::make_unique<AbsentSerialPort>();
    }
    Clipboard& clipboard() override { return clipboard_; }
    std::unique_ptr<WorkerThread> createWorkerThread() override {
        return std::make_unique<InertWorker>();
    }
    std::unique_ptr<PeriodicTimer> createPeriodicTimer() override {
        return std::make_unique<InertPeriodicTimer>();
    }
    void postToWindowThread(std::function<void()> call) override {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(call));
    }

private:
    void runPosted() {
        std::deque<std::function<void()>> due;
        {
            std::lock_guard lock(postedMutex_);
            due.swap(posted_);
        }
        for (auto& call : due)
            call();
    }

    SteadyClock clock_;
    CancellingMessageBoxes boxes_;
    SilentTone tone_;
    EmptyClipboard clipboard_;
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
};

FallbackServices& fallback() {
    static FallbackServices instance;
    return instance;
}

Services* installed = nullptr;

} // namespace

void install(Services* services) {
    installed = services;
}

Services& services() {
    return installed ? *installed : fallback();
}

} // namespace platform
