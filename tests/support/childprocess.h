#pragma once
// A program run as a child with its standard input and output on pipes, for tests that talk
// to a running process (the device simulator, a measurement in progress).
#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class ChildProcess {
public:
    // `joinStderr`: the child's standard error goes into the same pipe as its output.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 bool joinStderr) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            if (joinStderr) ::dup2(out[1], 2);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    // A child still running is killed.
    ~ChildProcess() {
        Signal(SIGKILL);
        CloseInput();
        if (fromChild_ >= 0) ::close(fromChild_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    int Output() const { return fromChild_; }

    void Write(const std::string& text) {
        [[maybe_unused]] const ssize_t n = ::write(toChild_, text.data(), text.size());
    }
    void CloseInput() {
        if (toChild_ >= 0) ::close(toChild_);
        toChild_ = -1;
    }
    // Blocks until a whole line (without its "\n") has arrived; false at the end of the output.
    bool ReadLine(std::string& line) {
        line.clear();
        for (char c; ::read(fromChild_, &c, 1) == 1;) {
            if (c == '\n') return true;
            line.push_back(c);
        }
        return false;
    }
    // Reads what arrives within `ms` milliseconds into `text`; false at the end of the output.
    bool ReadFor(int ms, std::string& text) {
        pollfd p{fromChild_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
        if (n <= 0) return false;
        text.append(buffer, static_cast<size_t>(n));
        return true;
    }
    // Waits up to `ms` for the child to end by itself, then sends SIGTERM and waits.
    void Finish(int ms) {
        if (pid_ <= 0) return;
        int status = 0;
        for (int waited = 0; waited < ms && ::waitpid(pid_, &status, WNOHANG) == 0; waited += 10)
            ::usleep(10000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    // Waits up to `ms` for the child to end by itself; its exit code, or -1 when it did not
    // end (it is then killed) or ended by a signal.
    int Wait(int ms) {
        if (pid_ <= 0) return -1;
        int status = 0;
        pid_t done = 0;
        for (int waited = 0; (done = ::waitpid(pid_, &status, WNOHANG)) == 0 && waited < ms;
             waited += 10)
            ::usleep(10000);
        if (done == 0) {
            Signal(SIGKILL);
            return -1;
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Sends the signal, and leaves the child to end by itself (see Wait).
    void SendSignal(int signal) {
        if (pid_ > 0) ::kill(pid_, signal);
    }
    // Waits for the child's end: its exit code, or 128 + the signal that ended it.
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Sends the signal and reaps the child.
    void Signal(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
};
