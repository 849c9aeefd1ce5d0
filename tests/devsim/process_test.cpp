// Runs the real kiv-devsim: reads the terminal path from its first line, opens the terminal as
// the program would, checks the frames against the rules the program reads them by, changes a
// value on standard input and sees it on the line, reconnects, and ends it each of the three
// ways (quit, end of input, SIGTERM).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Only a guard against hanging: nothing here depends on how fast the simulator is.
constexpr auto kPatience = std::chrono::seconds(15);

int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Appends what `fd` offers to `buffer` until `complete` says enough or the deadline passes.
template <class Complete> bool ReadUntil(int fd, std::string& buffer, Complete complete) {
    const auto deadline = Clock::now() + kPatience;
    while (!complete()) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[512];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return complete();
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

class DevsimProcess {
public:
    explicit DevsimProcess(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> all{KIV_DEVSIM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, KIV_DEVSIM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~DevsimProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdin_ >= 0) close(stdin_);
        if (stdout_ >= 0) close(stdout_);
    }
    bool Started() const { return pid_ > 0; }

    std::optional<std::string> ReadLine() {
        if (!ReadUntil(stdout_, output_, [&] { return output_.find('\n') != std::string::npos; }))
            return std::nullopt;
        const auto eol = output_.find('\n');
        std::string line = output_.substr(0, eol);
        output_.erase(0, eol + 1);
        return line;
    }
    // Skips commentary until a line that starts with `prefix`.
    std::optional<std::string> WaitForLine(const std::string& prefix) {
        while (const auto line = ReadLine())
            if (line->rfind(prefix, 0) == 0) return line;
        return std::nullopt;
    }
    void Send(const std::string& text) {
        ASSERT_EQ(write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void CloseStdin() {
        close(stdin_);
        stdin_ = -1;
    }
    void Signal(int sig) { kill(pid_, sig); }
    // The exit status, or nullopt when it did not end.
    std::optional<int> Wait() {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10000);
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
    std::string output_;
};

enum class Line { Bytes, Text, Da400 };

struct Frame {
    bool wellFormed = false;
    double x = 0, y = 0;
};

bool ToNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// One frame read by the rules the program applies to what it receives.
std::optional<Frame> TakeFrame(Line kind, std::string& buffer) {
    Frame f;
    if (kind == Line::Bytes) { // two-axis byte model: STX, 6 data bytes, ETX
        if (buffer.size() < 8) return std::nullopt;
        const auto byte = [&](int i) { return static_cast<std::uint8_t>(buffer[i]); };
        const auto value = [&](int at) {
            std::int32_t v = byte(at) | (byte(at + 1) << 8) | (byte(at + 2) << 16);
            if (v & 0x800000) v -= 0x1000000;
            return v / 100.0;
        };
        f.wellFormed = byte(0) == 0x02 && byte(7) == 0x03;
        f.x = value(1);
        f.y = value(4);
        buffer.erase(0, 8);
        return f;
    }
    const auto cr = buffer.find('\r');
    if (cr == std::string::npos) return std::nullopt;
    const std::string line = buffer.substr(0, cr);
    buffer.erase(0, cr + 1);
    if (kind == Line::Text) {
        std::istringstream in(line);
        std::vector<std::string> t;
        for (std::string w; std::getline(in, w, ' ');)
            t.push_back(w);
        f.wellFormed = t.size() == 4 && t[0].size() == 1 && t[0][0] >= '1' && t[0][0] <= '4' &&
                       t[1].size() == 3 && std::strchr("01", t[1][0]) &&
                       std::strchr("012", t[1][1]) && t[1][2] == '3' && ToNumber(t[2], f.x) &&
                       ToNumber(t[3], f.y);
        return f;
    }
    // DA 400: a head, then letter and six-character field pairs from the end.
    f.wellFormed = line.size() == 15 && line[0] == 'A' && line[1] == 'X' && line[8] == 'Y' &&
                   ToNumber(line.substr(2, 6), f.x) && ToNumber(line.substr(9, 6), f.y);
    return f;
}

class SlaveLine {
public:
    SlaveLine(const std::string& path, speed_t speed) {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0) return;
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        cfsetspeed(&t, speed);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~SlaveLine() {
        if (fd_ >= 0) close(fd_);
    }
    bool Open() const { return fd_ >= 0; }
    std::optional<Frame> Next(Line kind) {
        std::optional<Frame> frame;
        ReadUntil(fd_, buffer_, [&] { return (frame = TakeFrame(kind, buffer_)).has_value(); });
        return frame;
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

enum class Ending { Quit, EndOfInput, Sigterm };

struct Case {
    const char* name;
    std::vector<std::string> args;
    Line line;
    speed_t speed;
    double x, y;
    Ending ending;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DevsimProcessTest : public ::testing::TestWithParam<Case> {};

TEST_P(DevsimProcessTest, ServesFramesFollowsCommandsAndEndsCleanly) {
    std::signal(SIGPIPE, SIG_IGN);
    const Case& c = GetParam();
    DevsimProcess sim(c.args);
    ASSERT_TRUE(sim.Started());
    const auto path = sim.ReadLine();
    ASSERT_TRUE(path.has_value());
    ASSERT_EQ(path->rfind("/dev/pts/", 0), 0u) << *path;
    // Nobody has opened the terminal yet, and the simulator knows it.
    sim.Send("status\n");
    const auto before = sim.WaitForLine("ok: ");
    ASSERT_TRUE(before);
    EXPECT_NE(before->find(", no reader"), std::string::npos) << *before;

    {
        SlaveLine line(*path, c.speed);
        ASSERT_TRUE(line.Open()) << *path;
        EXPECT_TRUE(sim.WaitForLine("line: reader connected"));
        for (int i = 0; i < 3; ++i) {
            const auto frame = line.Next(c.line);
            ASSERT_TRUE(frame && frame->wellFormed) << "frame " << i;
            EXPECT_DOUBLE_EQ(frame->x, c.x);
            EXPECT_DOUBLE_EQ(frame->y, c.y);
        }

        sim.Send("x -12.34\n");
        ASSERT_TRUE(sim.WaitForLine("ok: x = -12.340"));
        bool changed = false;
        for (int i = 0; i < 100 && !changed; ++i) {
            const auto frame = line.Next(c.line);
            ASSERT_TRUE(frame && frame->wellFormed) << "frame after the change " << i;
            changed = frame->x == -12.34;
            if (!changed) {
                EXPECT_DOUBLE_EQ(frame->x, c.x);
            }
        }
        EXPECT_TRUE(changed);

        sim.Send("frobnicate\n");
        EXPECT_TRUE(sim.WaitForLine("error: "));
    }
    EXPECT_TRUE(sim.WaitForLine("line: reader gone"));
    // The reader went away and comes back: the simulator is still there, with whole frames.
    {
        SlaveLine line(*path, c.speed);
        ASSERT_TRUE(line.Open());
        const auto frame = line.Next(c.line);
        ASSERT_TRUE(frame && frame->wellFormed);
        EXPECT_DOUBLE_EQ(frame->x, -12.34);
    }

    switch (c.ending) {
    case Ending::Quit:
        sim.Send("quit\n");
        break;
    case Ending::EndOfInput:
        sim.CloseStdin();
        break;
    case Ending::Sigterm:
        sim.Signal(SIGTERM);
        break;
    }
    EXPECT_EQ(sim.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Instruments, DevsimProcessTest,
    ::testing::Values(Case{"ElcomatBytes",
                           {"elcomat", "--model", "7", "--x", "100", "--y", "-100"},
                           Line::Bytes,
                           B2400,
                           100,
                           -100,
                           Ending::Quit},
                      Case{"ElcomatText",
                           {"elcomat", "--model", "10", "--x", "12.5", "--y", "-3.25"},
                           Line::Text,
                           B19200,
                           12.5,
                           -3.25,
                           Ending::EndOfInput},
                      Case{"Da400",
                           {"da400", "--x", "1", "--y", "-0.5"},
                           Line::Da400,
                           B9600,
                           1,
                           -0.5,
                           Ending::Sigterm}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A table started by its operator: a reader on the line does not start it; SIGUSR1 (or "go")
// does, once.
TEST(DevsimTable, StartsOnGoNotWhenAReaderConnects) {
    std::signal(SIGPIPE, SIG_IGN);
    DevsimProcess sim({"elcomat", "--table", "--start-on-go", "--positions", "3", "--cycles", "1",
                       "--wait", "0", "--move", "0.2", "--dwell", "0.2"});
    ASSERT_TRUE(sim.Started());
    const auto path = sim.ReadLine();
    ASSERT_TRUE(path.has_value());
    ASSERT_TRUE(sim.WaitForLine("table: waiting for \"go\""));
    SlaveLine line(*path, B19200);
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(sim.WaitForLine("line: reader connected"));

    // Asked for its state after the reader came: the table has not moved.
    sim.Send("status\n");
    const auto status = sim.WaitForLine("ok: ");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->find("table moving"), std::string::npos) << *status;

    sim.Signal(SIGUSR1);
    const auto started = sim.WaitForLine("table: ");
    ASSERT_TRUE(started);
    EXPECT_EQ(*started, "table: 6 steps; first move in 0.0 s"); // 3 positions there and back
    sim.Send("go\n");
    EXPECT_TRUE(sim.WaitForLine("error: the table's program is running"));
    sim.Send("quit\n");
    EXPECT_EQ(sim.Wait(), 0);
}
