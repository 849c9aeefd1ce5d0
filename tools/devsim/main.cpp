// kiv-devsim: an ELCOMAT autocollimator or a TH-DA 400 on a pseudo-terminal, optionally in
// front of a rotary table that runs a measurement by itself. The first line of standard output
// is the terminal's path; everything after it is commentary and answers to the commands read
// from standard input.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "devsim/frames.h"
#include "devsim/instrument.h"
#include "devsim/options.h"
#include "devsim/table.h"

namespace devsim {
namespace {

constexpr const char* kCommandHelp =
    "commands: x V, y V, noise S, beam MS [silent|frames], over x|y|xy|off, garbage N, "
    "raw HEX..., stop, start, go, rate HZ, status, help, quit";

// --- output --------------------------------------------------------------------------------

void Say(const std::string& line) {
    // A vanished reader of standard output must not stop the instrument: errors are ignored.
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Printf(const char* format, auto... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// --- line settings as the reader left them -------------------------------------------------

struct LineSettings {
    int baud = 0;
    int bits = 8;
    char parity = 'N';
    int stopBits = 1;
    tcflag_t iflag = 0, lflag = 0;
    bool operator==(const LineSettings&) const = default;
};

int BaudOf(speed_t speed) {
    switch (speed) {
    case B300:
        return 300;
    case B600:
        return 600;
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return -1;
    }
}

speed_t SpeedOf(int baud) {
    switch (baud) {
    case 2400:
        return B2400;
    case 9600:
        return B9600;
    default:
        return B19200;
    }
}

std::optional<LineSettings> ReadLineSettings(int master) {
    termios t{};
    // On a pseudo-terminal master this reads the settings of the reader's side.
    if (tcgetattr(master, &t) != 0) return std::nullopt;
    LineSettings s;
    s.baud = BaudOf(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5:
        s.bits = 5;
        break;
    case CS6:
        s.bits = 6;
        break;
    case CS7:
        s.bits = 7;
        break;
    default:
        s.bits = 8;
        break;
    }
    s.parity = (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? 'O' : 'E') : 'N';
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    s.iflag = t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK);
    s.lflag = t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN);
    return s;
}

bool FormatMatches(const LineSettings& s, const Instrument& instrument) {
    return s.baud == instrument.Baud() && s.bits == 8 && s.parity == 'N';
}

std::string DescribeLine(const LineSettings& s, const Instrument& instrument) {
    std::string text = Printf("reader set %d baud %d%c%d", s.baud, s.bits, s.parity, s.stopBits);
    if (!FormatMatches(s, instrument))
        text += Printf("; the instrument talks %d baud 8N1", instrument.Baud());
    const bool textProtocol = instrument.Settings().protocol != Protocol::ElcomatBytes;
    if (s.lflag & ICANON) text += "; canonical mode holds bytes back until a line end";
    if (s.lflag & ECHO) text += "; echo sends every byte back to the instrument";
    if (textProtocol && (s.iflag & (ICRNL | IGNCR)))
        text += "; ICRNL/IGNCR changes or drops the CR that ends each line";
    if (s.iflag & ISTRIP) text += "; ISTRIP clears bit 7 of every byte";
    if (!textProtocol && (s.iflag & IXON)) text += "; IXON swallows data bytes 0x11 and 0x13";
    return text;
}

// --- the simulator -------------------------------------------------------------------------

int gSignalPipe[2] = {-1, -1};

// The loop learns of a signal through a byte: kStartTableByte for SIGUSR1, which starts the
// table as the command "go" does; anything else ends the run.
constexpr char kStartTableByte = 2;

void OnSignal(int sig) {
    const int saved = errno;
    const char byte = sig == SIGUSR1 ? kStartTableByte : 1;
    [[maybe_unused]] const auto n = write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

double Now() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Simulator {
public:
    Simulator(const Options& options, int master)
        : options_(options), master_(master), instrument_(options.instrument),
          model_(options.x, options.y, options.noise, options.seed),
          random_(options.seed ^ 0x9E3779B97F4A7C15ull) {
        model_.SetOverRange(options.overX, options.overY);
        model_.SetNoSignal(options.noSignal);
        if (options.table) table_.emplace(options.plan, options.deviation, options.seed + 1);
        SetRate(options.rate > 0 ? options.rate
                                 : (options.instrument.protocol == Protocol::Da400 ? 10 : 20));
    }

    int Run();

private:
    std::string Prefix() const { return std::string(instrument_.Name()) + ": "; }
    bool FineBytes() const {
        return instrument_.Settings().protocol == Protocol::ElcomatBytes &&
               instrument_.Settings().model.fine;
    }
    void SetRate(double wanted);
    void CheckReader(double now);
    void CheckLine();
    void SendReading(double now);
    bool Queue(const std::string& bytes); // false: dropped
    void Flush();
    void ReadLine(double now);
    void ReportUnknown(double now, bool force);
    bool ReadCommands(double now); // false: quit
    bool Execute(const std::string& line, double now);
    std::string Status(double now) const;
    // The table's phases on the wall clock, for holding them against the reader's log.
    void LogStep(const std::string& tableLine);
    void StartTable(double now);
    // The operator's start of the table's program (command "go", SIGUSR1); once it has run
    // through, "go" runs it again from the first position.
    void Go(double now);

    Options options_;
    int master_;
    Instrument instrument_;
    ReadingModel model_;
    std::optional<TablePlayer> table_;
    std::mt19937_64 random_;
    double rate_ = 20.0;
    double nextFrame_ = 0.0;
    double nextLineCheck_ = 0.0;
    bool connected_ = false;
    bool everConnected_ = false;
    std::optional<LineSettings> line_;
    bool lineMatches_ = true;
    std::string pending_;
    std::string unknown_;
    double unknownReported_ = -1e9;
    std::string stdinBuffer_;
    bool stdinOpen_ = true;
    unsigned long long framesSent_ = 0, framesDropped_ = 0;
    FILE* stepLog_ = nullptr;
    int loggedStep_ = 0;
};

void Simulator::StartTable(double now) {
    table_->Start(now);
    // A program that begins by dwelling is at its first step from the start.
    loggedStep_ = options_.plan.approachMove ? 0 : 1;
    if (options_.plan.approachMove)
        Say(Printf("table: %d steps; first move in %.1f s", table_->Steps(), options_.plan.wait));
    else
        Say(Printf("table: %d steps; dwelling at the first position in %.1f s", table_->Steps(),
                   options_.plan.wait));
}

void Simulator::Go(double now) {
    if (!table_)
        Say("error: no table to start (--table)");
    else if (table_->Started() && !table_->Finished())
        Say("error: the table's program is running");
    else
        StartTable(now);
}

void Simulator::LogStep(const std::string& tableLine) {
    if (options_.stepLog.empty()) return;
    if (!stepLog_) stepLog_ = std::fopen(options_.stepLog.c_str(), "w");
    if (!stepLog_) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    const std::string stamp =
        Printf("%lld.%03lld", static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000));
    if (const auto at = tableLine.find("(step ");
        tableLine.rfind("moving to", 0) == 0 && at != std::string::npos) {
        loggedStep_ = std::atoi(tableLine.c_str() + at + 6);
        std::fprintf(stepLog_, "%s move %d\n", stamp.c_str(), loggedStep_);
    } else if (tableLine.rfind("at position", 0) == 0) {
        std::fprintf(stepLog_, "%s dwell %d\n", stamp.c_str(), loggedStep_);
    } else if (tableLine.rfind("done", 0) == 0) {
        std::fprintf(stepLog_, "%s done\n", stamp.c_str());
    }
    std::fflush(stepLog_);
}

void Simulator::SetRate(double wanted) {
    Reading typical{{AxisState::Value, -1234.567}, {AxisState::Value, -1234.567}};
    const double limit = MaxFrameRate(instrument_.Baud(), instrument_.Frame(typical).size());
    rate_ = wanted;
    if (rate_ > limit) {
        rate_ = std::floor(limit);
        std::fprintf(stderr, "kiv-devsim: %g readings/s do not fit %d baud; sending %g/s\n", wanted,
                     instrument_.Baud(), rate_);
    }
}

void Simulator::CheckReader(double now) {
    pollfd p{master_, 0, 0};
    // Without a reader the master reports a hang-up (POLLHUP).
    const bool present = poll(&p, 1, 0) == 1 ? !(p.revents & POLLHUP) : true;
    if (present == connected_) return;
    connected_ = present;
    if (present) {
        // Whatever was queued for a former reader is stale now.
        tcflush(master_, TCOFLUSH);
        line_.reset();
        nextLineCheck_ = now;
        Say("line: reader connected");
        if (table_ && !everConnected_ && !options_.tableOnGo) StartTable(now);
        everConnected_ = true;
    } else {
        pending_.clear();
        Say("line: reader gone; readings go nowhere until it comes back");
    }
}

void Simulator::CheckLine() {
    const auto settings = ReadLineSettings(master_);
    if (!settings || settings == line_) return;
    line_ = settings;
    lineMatches_ = FormatMatches(*settings, instrument_);
    Say("line: " + DescribeLine(*settings, instrument_));
}

bool Simulator::Queue(const std::string& bytes) {
    // Roughly what a UART's transmit buffer holds; a reader that does not read loses bytes
    // instead of stalling the instrument.
    constexpr std::size_t kMaxPending = 4096;
    if (!connected_ || pending_.size() + bytes.size() > kMaxPending) return false;
    pending_ += bytes;
    Flush();
    return true;
}

void Simulator::Flush() {
    while (!pending_.empty()) {
        const ssize_t n = write(master_, pending_.data(), pending_.size());
        if (n > 0) {
            pending_.erase(0, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            // EIO: the reader closed its side; the next check notices.
            pending_.clear();
            return;
        }
    }
}

void Simulator::SendReading(double now) {
    if (!instrument_.Talking(now)) return;
    const bool moving = table_ && table_->Moving();
    const double dx = table_ ? table_->DeviationX(now) : 0.0;
    const double dy = table_ ? table_->DeviationY() : 0.0;
    const auto reading = model_.Sample(now, dx, dy, moving);
    if (!reading) return;
    std::string frame = instrument_.Frame(*reading);
    if (frame.empty()) return;
    if (options_.strictLine && !lineMatches_) frame = model_.Garbage(frame.size());
    if (options_.garbage > 0 && std::bernoulli_distribution(options_.garbage)(random_))
        frame = model_.Garbage(1 + random_() % 8) + frame;
    ++(Queue(frame) ? framesSent_ : framesDropped_);
}

void Simulator::ReportUnknown(double now, bool force) {
    // Bytes that make no command (line noise, an echo of our own frames) are summed up at most
    // once a second instead of filling the screen.
    if (unknown_.empty() || (!force && now - unknownReported_ < 1.0)) return;
    constexpr std::size_t kShown = 24;
    Say(Prefix() + Printf("received %zu bytes that make no command: ", unknown_.size()) +
        DescribeBytes(unknown_.substr(0, kShown)) + (unknown_.size() > kShown ? " ..." : ""));
    unknown_.clear();
    unknownReported_ = now;
}

void Simulator::ReadLine(double now) {
    std::uint8_t buffer[256];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break; // EAGAIN, or EIO when the reader has gone
        for (ssize_t i = 0; i < n; ++i) {
            const auto response = instrument_.Receive(buffer[i], now);
            if (!response) continue;
            if (response->command == Command::Unknown) {
                unknown_ += response->bytes;
                continue;
            }
            ReportUnknown(now, true);
            Say(Prefix() + "received " + DescribeBytes(response->bytes) + ": " +
                response->reaction);
        }
    }
    ReportUnknown(now, false);
}

bool Simulator::ReadCommands(double now) {
    char buffer[512];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        Say("end of standard input; quitting");
        return false;
    }
    if (n < 0) return true;
    stdinBuffer_.append(buffer, static_cast<std::size_t>(n));
    std::size_t eol;
    while ((eol = stdinBuffer_.find('\n')) != std::string::npos) {
        std::string line = stdinBuffer_.substr(0, eol);
        stdinBuffer_.erase(0, eol + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!Execute(line, now)) return false;
    }
    return true;
}

bool Simulator::Execute(const std::string& line, double now) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty()) return true;
    const std::string& verb = words[0];
    const auto arg = [&](std::size_t i) -> std::optional<double> {
        return i < words.size() ? ToDouble(words[i]) : std::nullopt;
    };
    const auto fail = [&](const std::string& why) { Say("error: " + why); };
    const std::size_t argc = words.size() - 1;

    if (verb == "quit" || verb == "exit") {
        Say("ok: quit");
        return false;
    } else if ((verb == "x" || verb == "y") && argc == 1 && arg(1)) {
        (verb == "x" ? model_.SetX(*arg(1)) : model_.SetY(*arg(1)));
        Say(Printf("ok: %s = %.3f", verb.c_str(), *arg(1)));
    } else if (verb == "noise" && argc == 1 && arg(1) && *arg(1) >= 0) {
        model_.SetNoise(*arg(1));
        Say(Printf("ok: noise = %.3f", *arg(1)));
    } else if (verb == "beam" && (argc == 1 || argc == 2) && arg(1) && *arg(1) >= 0) {
        std::optional<NoSignal> form;
        if (argc == 2) {
            if (words[2] == "silent" || words[2] == "silence")
                form = NoSignal::Silence;
            else if (words[2] == "frames")
                form = NoSignal::Frames;
            else
                return fail("beam MS [silent|frames]"), true;
        }
        model_.InterruptBeam(now + *arg(1) / 1000.0, form);
        const bool silent = form.value_or(model_.NoSignalForm()) == NoSignal::Silence ||
                            instrument_.Settings().protocol != Protocol::ElcomatText;
        Say(Printf("ok: beam interrupted for %.0f ms (%s)", *arg(1),
                   silent ? "no readings" : "lines without values"));
    } else if (verb == "over" && argc == 1 && ToAxes(words[1])) {
        const auto [x, y] = *ToAxes(words[1]);
        model_.SetOverRange(x, y);
        Say(std::string("ok: over range ") +
            (x && y ? "x and y"
             : x    ? "x"
             : y    ? "y"
                    : "off") +
            ((x || y) && FineBytes() ? "; model 4 can only send its 24-bit limit, 8388.607, "
                                       "which lies inside its range"
                                     : ""));
    } else if (verb == "garbage" && argc == 1 && arg(1) && *arg(1) >= 1 && *arg(1) <= 4096) {
        if (!connected_) return fail("no reader on the line; nothing sent"), true;
        if (!Queue(model_.Garbage(static_cast<std::size_t>(*arg(1)))))
            return fail("the reader does not read; the line is full"), true;
        Say(Printf("ok: %.0f random bytes sent", *arg(1)));
    } else if (verb == "raw" && argc >= 1) {
        std::string bytes;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& h = words[i];
            unsigned value = 0;
            const auto r = std::from_chars(h.data(), h.data() + h.size(), value, 16);
            if (h.empty() || h.size() > 2 || r.ptr != h.data() + h.size())
                return fail("raw takes hexadecimal bytes, e.g. raw 02 40 03"), true;
            bytes += static_cast<char>(value);
        }
        if (!connected_) return fail("no reader on the line; nothing sent"), true;
        if (!Queue(bytes)) return fail("the reader does not read; the line is full"), true;
        Say("ok: sent " + DescribeBytes(bytes));
    } else if (verb == "go" && argc == 0) {
        Go(now);
    } else if ((verb == "stop" || verb == "start") && argc == 0) {
        instrument_.SetOutput(verb == "start");
        Say(std::string("ok: output ") + (verb == "start" ? "on" : "off"));
    } else if (verb == "rate" && argc == 1 && arg(1) && *arg(1) > 0 && *arg(1) <= 1000) {
        SetRate(*arg(1));
        Say(Printf("ok: %.1f readings/s", rate_));
    } else if (verb == "status" && argc == 0) {
        Say("ok: " + Status(now));
    } else if (verb == "help" && argc == 0) {
        Say(std::string("ok: ") + kCommandHelp);
    } else {
        fail("cannot do '" + line + "'; " + kCommandHelp);
    }
    return true;
}

std::string Simulator::Status(double now) const {
    const auto& s = instrument_.Settings();
    std::string text = instrument_.Name();
    if (s.protocol != Protocol::Da400) text += Printf(" model %d", s.model.code);
    text += Printf(", %d baud", instrument_.Baud());
    text += instrument_.Resetting(now)  ? ", resetting"
            : instrument_.FlowStopped() ? ", held by XOFF"
            : instrument_.Output()      ? ", output on"
                                        : ", output off";
    text += Printf(", x %.3f y %.3f noise %.3f, %.1f readings/s", model_.X(), model_.Y(),
                   model_.Noise(), rate_);
    if (model_.OverX() || model_.OverY())
        text += std::string(", over range ") + (model_.OverX() ? "x" : "") +
                (model_.OverY() ? "y" : "");
    if (model_.BeamBlocked(now)) text += ", beam interrupted";
    text += connected_ ? ", reader connected" : ", no reader";
    text += Printf(", %llu readings sent, %llu dropped", framesSent_, framesDropped_);
    if (table_)
        text += table_->Finished() ? ", table done" : table_->Moving() ? ", table moving" : "";
    return text;
}

int Simulator::Run() {
    if (options_.ignoreStdin) stdinOpen_ = false;
    const auto& s = instrument_.Settings();
    if (s.protocol == Protocol::Da400)
        Say(Printf("da400: 9600 baud 8N1, values in %s, %.1f readings/s, output %s",
                   s.unit == Da400Unit::Milliradians ? "mrad (head S)" : "arcsec (head A)", rate_,
                   s.startIdle ? "off until \"C\"" : "on"));
    else
        Say(Printf("elcomat: model %d, %s protocol, %d baud 8N1, %s, %.1f readings/s, output %s",
                   s.model.code, s.model.text ? "text" : "byte", s.model.baud,
                   s.model.twoAxis ? "X and Y" : "X only", rate_, s.startIdle ? "off" : "on"));
    if (s.protocol == Protocol::Da400 && model_.Noise() == 0 &&
        (model_.X() == 0 || model_.Y() == 0))
        Say("da400: note: a field of exactly 0 is no reading to the program; give --noise or "
            "a value other than 0 to see both channels");
    if (table_)
        Say(options_.tableOnGo ? "table: waiting for \"go\"" : "table: waiting for a reader");

    for (;;) {
        double now = Now();
        CheckReader(now);
        if (connected_ && now >= nextLineCheck_) {
            CheckLine();
            nextLineCheck_ = now + 0.25;
        }
        ReportUnknown(now, false);
        if (table_ && table_->Started())
            for (const auto& line : table_->Update(now)) {
                Say("table: " + line);
                LogStep(line);
            }
        if (now >= nextFrame_) {
            SendReading(now);
            nextFrame_ += 1.0 / rate_;
            if (nextFrame_ < now) nextFrame_ = now + 1.0 / rate_;
        }

        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {gSignalPipe[0], POLLIN, 0};
        const nfds_t stdinIndex = stdinOpen_ ? count : 99;
        if (stdinOpen_) fds[count++] = {STDIN_FILENO, POLLIN, 0};
        // Left out while nobody listens: a hung-up master reports POLLHUP at once and would
        // spin the loop; the reader check above runs often enough to notice a new reader.
        const nfds_t masterIndex = connected_ ? count : 99;
        if (connected_)
            fds[count++] = {master_, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)),
                            0};
        const double until = std::min(nextFrame_ - Now(), 0.05);
        const int timeout = until <= 0 ? 0 : static_cast<int>(std::ceil(until * 1000));
        if (poll(fds, count, timeout) < 0 && errno != EINTR) {
            std::perror("kiv-devsim: poll");
            return 1;
        }
        now = Now();
        if (fds[0].revents & POLLIN) {
            char drain[16];
            const auto n = read(gSignalPipe[0], drain, sizeof drain);
            bool quit = false;
            for (ssize_t i = 0; i < n; ++i) {
                if (drain[i] == kStartTableByte)
                    Go(now);
                else
                    quit = true;
            }
            if (quit) {
                Say("signal received; quitting");
                return 0;
            }
        }
        if (stdinIndex != 99 && (fds[stdinIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (!ReadCommands(now)) return 0;
        }
        if (masterIndex != 99) {
            if (fds[masterIndex].revents & POLLIN) ReadLine(now);
            if (fds[masterIndex].revents & POLLOUT) Flush();
        }
    }
}

int Main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine({argv + 1, argv + argc});
    if (!line.error.empty()) {
        std::fprintf(stderr, "kiv-devsim: %s\n\n%s", line.error.c_str(), Usage().c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    const Options& options = line.options;

    std::signal(SIGPIPE, SIG_IGN);
    if (pipe(gSignalPipe) != 0) {
        std::perror("kiv-devsim: pipe");
        return 1;
    }
    for (const int fd : gSignalPipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaction(sig, &action, nullptr);

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    char path[128] = {};
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, path, sizeof path) != 0) {
        std::perror("kiv-devsim: pseudo-terminal");
        return 1;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);

    // Raw on the reader's side until the reader sets its own line: no echo of our bytes back
    // to us, no line editing, every byte as it is. The speed is the instrument's, for show.
    const Instrument probe(options.instrument);
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, SpeedOf(probe.Baud()));
    tcsetattr(master, TCSANOW, &t);
    // Opening and closing the reader's side once makes the master report a hang-up until a
    // real reader opens it, which is how the simulator tells whether anybody listens.
    if (const int slave = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC); slave >= 0) close(slave);

    Say(path);
    Simulator simulator(options, master);
    const int rc = simulator.Run();
    close(master);
    return rc;
}

} // namespace
} // namespace devsim

int main(int argc, char** argv) {
    return devsim::Main(argc, argv);
}
