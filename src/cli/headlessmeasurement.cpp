#include "cli/headlessmeasurement.h"

#include "acquisition/kivmessung.h"
#include "acquisition/measurementsession.h"
#include "acquisition/sensordaten.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>

namespace {

// How often a key that has to wait (the minimum interval between two readings) is tried again.
constexpr int kRetryMs = 50;

std::string number(double value) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// A termination signal reaches the event loop through this pair; the handler may do nothing
// but write to it.
int terminationPipe[2] = {-1, -1};
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}

// While it lives, the termination signals end the measurement through the pipe instead of
// killing the process: the journal stays, the lock is released, the operator is told.
class TerminationSignals {
public:
    TerminationSignals() {
        if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        ::sigemptyset(&action.sa_mask);
        for (int s : kTerminationSignals)
            ::sigaction(s, &action, nullptr);
    }
    ~TerminationSignals() {
        for (int s : kTerminationSignals)
            std::signal(s, SIG_DFL);
        for (int& fd : terminationPipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    int readEnd() const { return terminationPipe[0]; }
};

// Stands in for the status window: the measurement needs one to take keys.
class HeadlessView : public t_kivmessung_view {
public:
    std::function<void()> onRefresh;
    void Refresh(int, int) override {
        if (onRefresh) onRefresh();
    }
    void Reset() override {}
    bool IsVisible() const override { return true; }
};

} // namespace

class HeadlessMeasurement::Runner {
public:
    Runner(t_kiv_messung& process, MeasurementSession& session, bool automatic, std::ostream& out,
           std::ostream& err)
        : process_(process), session_(session), automatic_(automatic), out_(out), err_(err),
          started_(platform::nowMs()) {
        view_.onRefresh = [this] {
            reportReading();
            if (automatic_) {
                pressStart();
                finishWhenComplete();
                leaveWhenStopped();
            }
        };
        remember();
    }

    HeadlessView& view() { return view_; }

    // Returns the code of the end of the measurement: 0 finished, kStopped, else cancelled.
    int run() {
        remember();
        std::optional<QSocketNotifier> terminated;
        if (termination_.readEnd() >= 0) {
            terminated.emplace(termination_.readEnd(), QSocketNotifier::Read);
            QObject::connect(&*terminated, &QSocketNotifier::activated, [this] {
                char byte = 0;
                while (::read(termination_.readEnd(), &byte, 1) == 1) {
                }
                if (ended_) return;
                ended_ = true;
                endCode_ = kTerminated;
                QCoreApplication::exit(0);
            });
        }
        if (automatic_) {
            QTimer::singleShot(0, QCoreApplication::instance(), [this] {
                pressStart();
                finishWhenComplete();
            });
            QTimer::singleShot(static_cast<int>(t_kiv_messung::kFirstFrameMs),
                               QCoreApplication::instance(), [this] { pressStart(true); });
            QCoreApplication::exec();
            return endCode_;
        }
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [this, &input] {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                input.setEnabled(false);
                endOfInput_ = true;
            } else {
                partial_.append(buffer, static_cast<size_t>(n));
                for (size_t eol; (eol = partial_.find('\n')) != std::string::npos;) {
                    pending_.push_back(partial_.substr(0, eol));
                    partial_.erase(0, eol + 1);
                }
            }
            if (endOfInput_ && !partial_.empty()) {
                pending_.push_back(partial_);
                partial_.clear();
            }
            schedule(0);
        });
        QCoreApplication::exec();
        return endCode_;
    }

    bool trace = false; // the flow control's trace lines to stderr

    int ShellCommand(int command, int argument, std::string* text) {
        if (command == scLogLine && trace && text) err_ << "trace: " << *text << "\n";
        if (command == scMeasurementEnded && !ended_) {
            ended_ = true;
            endCode_ = argument;
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        }
        return 0;
    }

private:
    // Fully automatic: started (F5) as an operator would, once the instrument shows a reading;
    // before that, the missing beam could pass for the first move of the table. An instrument
    // that shows none is started all the same after a while, so that the process's watchdog
    // stops the run and says why instead of leaving it waiting.
    void pressStart(bool evenWithoutReading = false) {
        if (pressedStart_ || ended_ || !process_.Query(t_kiv_messung::QueryCode::Running) ||
            process_.CompletionPending())
            return;
        const t_sensordaten* watched = process_.DataChannel(process_.FirstChannel());
        if (!evenWithoutReading && watched && !watched->GetState(t_sensordaten::HasReading)) return;
        pressedStart_ = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            bool handled = false;
            if (!ended_ && process_.Query(t_kiv_messung::QueryCode::Running)) {
                process_.HandleKey(t_kiv_messung::KeyF5, handled);
                startApplied_ = true;
                if (process_.WaitingForTableProgram())
                    out_ << "waiting for the table program: start it now\n" << std::flush;
            } else {
                pressedStart_ = false;
            }
        });
    }

    // Nobody is there to take a step by hand once the process has left its automatic run.
    void leaveWhenStopped() {
        // A finished measurement (no longer running) has ended, not stopped.
        if (!startApplied_ || ended_ || !process_.Query(t_kiv_messung::QueryCode::Running) ||
            process_.AutoState() != t_kiv_messung::AutoMode::Off ||
            process_.Query(t_kiv_messung::QueryCode::FlowControlActive) ||
            process_.Query(t_kiv_messung::QueryCode::Complete))
            return;
        ended_ = true;
        endCode_ = kStopped;
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    }

    // Fully automatic: the last reading taken ends the measurement.
    void finishWhenComplete() {
        if (finishing_ || ended_ || !process_.Query(t_kiv_messung::QueryCode::Complete)) return;
        if (process_.CountCheckRunning()) {
            if (!checkAnnounced_)
                out_ << "checking the table's count: the table should stand still now\n"
                     << std::flush;
            checkAnnounced_ = true;
            return;
        }
        finishing_ = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            if (!ended_ && process_.Query(t_kiv_messung::QueryCode::Complete) &&
                !process_.CountCheckRunning())
                process_.Finish(t_kiv_messung::FinishCode::Completed);
            finishing_ = false;
        });
    }

    void schedule(int ms) {
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(ms, QCoreApplication::instance(), [this] {
            scheduled_ = false;
            next();
        });
    }

    void next() {
        while (!ended_ && !pending_.empty()) {
            if (!apply(pending_.front())) {
                schedule(kRetryMs); // wait, then the same command again
                return;
            }
            pending_.pop_front();
            reportReading();
        }
        if (!ended_ && endOfInput_ && pending_.empty()) {
            // The input ended before the measurement did: nothing is kept.
            ended_ = true;
            endCode_ = kInputEnded;
            QCoreApplication::exit(0);
        }
    }

    // false: the command has to wait and is tried again later.
    bool apply(const std::string& line) {
        std::string command = line;
        while (!command.empty() && (command.back() == '\r' || command.back() == ' '))
            command.pop_back();
        while (!command.empty() && command.front() == ' ')
            command.erase(0, 1);
        if (command.empty()) return true;
        const size_t space = command.find(' ');
        const std::string word = command.substr(0, space);
        const std::string argument =
            space == std::string::npos ? std::string() : command.substr(space + 1);
        static const std::pair<const char*, int> keys[] = {
            {"F5", t_kiv_messung::KeyF5},       {"F6", t_kiv_messung::KeyF6},
            {"F8", t_kiv_messung::KeyF8},       {"ESC", t_kiv_messung::KeyEsc},
            {"PGUP", t_kiv_messung::KeyPgUp},   {"PGDN", t_kiv_messung::KeyPgDn},
            {"SPACE", t_kiv_messung::KeySpace}, {"ENTER", t_kiv_messung::KeyEnter},
        };
        for (const auto& [name, key] : keys) {
            if (word != name) continue;
            // A reading within the minimum interval after the last one would be refused without
            // a word; typed ahead, the key waits for it instead.
            const bool takes = key == t_kiv_messung::KeyF5 ||
                               (key == t_kiv_messung::KeySpace &&
                                !process_.Query(t_kiv_messung::QueryCode::Complete));
            if (takes && process_.Query(t_kiv_messung::QueryCode::Running) &&
                !process_.CompletionPending() &&
                !process_.Query(t_kiv_messung::QueryCode::ReadingAllowed))
                return false;
            // Typed ahead, the end waits for the check of the table's count.
            const bool ends = key == t_kiv_messung::KeyF8 || key == t_kiv_messung::KeySpace;
            if (ends && process_.CountCheckRunning()) return false;
            bool handled = false;
            process_.HandleKey(key, handled);
            return true;
        }
        if (word == "ZERO" && (argument == "X" || argument == "Y")) {
            process_.ToggleZero(argument == "X" ? 1 : 2);
            return true;
        }
        if (word == "X" || word == "Y") {
            double value = 0.0;
            const auto r =
                std::from_chars(argument.data(), argument.data() + argument.size(), value);
            if (r.ec == std::errc() && r.ptr == argument.data() + argument.size() &&
                std::isfinite(value)) {
                process_.EnterValue(word == "X" ? 1 : 2, value);
                return true;
            }
        }
        err_ << "kiv: unknown input: " << line << "\n";
        return true;
    }

    // The place of the current step and what its cells hold now.
    void remember() { session_.WatchStep(); }

    // One line when the cells of the remembered step have changed: a reading was taken there.
    void reportReading() {
        const std::optional<MeasurementSession::TakenReading> taken = session_.NoteReading();
        if (!taken) return;
        std::string values;
        for (size_t c = 0; c < taken->cells.size(); ++c) {
            const std::optional<MeasuredValue>& v = taken->cells[c];
            if (!v) continue;
            values += std::string(c == 0 ? " X " : " Y ") +
                      (v->IsValid() ? number(v->Value()) : std::string("---"));
        }
        out_ << "reading step " << taken->step << " cycle " << taken->cycle << " position "
             << taken->position << " direction " << (taken->direction ? "-" : "+") << values
             << " time " << elapsed() << " at " << wallClock() << "\n"
             << std::flush;
    }

    // Seconds since 1970 (UTC), to the millisecond: the clock a log of the table can be held
    // against.
    static std::string wallClock() {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%lld.%03lld", static_cast<long long>(ms / 1000),
                      static_cast<long long>(ms % 1000));
        return buffer;
    }

    // Seconds since the run began, to the millisecond.
    std::string elapsed() const {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", (platform::nowMs() - started_) / 1000.0);
        return buffer;
    }

    TerminationSignals termination_;
    t_kiv_messung& process_;
    MeasurementSession& session_;
    bool automatic_;
    std::ostream& out_;
    std::ostream& err_;
    HeadlessView view_;
    std::deque<std::string> pending_;
    std::string partial_;
    bool endOfInput_ = false;
    bool scheduled_ = false;
    bool ended_ = false;
    bool finishing_ = false;
    bool pressedStart_ = false, startApplied_ = false;
    bool checkAnnounced_ = false;
    int endCode_ = 1;
    std::uint32_t started_;
};

HeadlessMeasurement::HeadlessMeasurement(t_kiv_messung& process, MeasurementSession& session,
                                         bool automatic, std::ostream& out, std::ostream& err)
    : runner_(std::make_unique<Runner>(process, session, automatic, out, err)) {}

HeadlessMeasurement::~HeadlessMeasurement() = default;

t_kivmessung_view& HeadlessMeasurement::view() {
    return runner_->view();
}
void HeadlessMeasurement::SetTrace(bool on) {
    runner_->trace = on;
}
int HeadlessMeasurement::run() {
    return runner_->run();
}

int HeadlessMeasurement::ShellCommand(const void*, int command, int argument, std::string* text) {
    return runner_->ShellCommand(command, argument, text);
}
