/*
 * Starts a simulator program as a child with pipes on its standard input and output, and reads its
 * first output line as the pseudo-terminal path. Send writes one command line and drains any
 * answers; the destructor sends quit, closes both pipes, and waits up to about one second before
 * sending SIGTERM.
 */
#pragma once
// Runs kiv-devsim as a child process: its first output line is the pseudo-terminal path, its
// standard input takes commands.
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class ElcomatDevsim {
public:
    ElcomatDevsim(const std::string& program, const std::vector<std::string>& args) {
        int in[2], out[2];
        // On failure pid_ stays -1, so the destructor does nothing.
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        char c;
        while (::read(fromChild_, &c, 1) == 1 && c != '\n') path_.push_back(c);
        // Its answers to our commands are not needed; keep the pipe from filling up.
        ::fcntl(fromChild_, F_SETFL, O_NONBLOCK);
    }
    ~ElcomatDevsim() {
        if (pid_ <= 0) return;
        Send("quit");
        ::close(toChild_);
        ::close(fromChild_);
        int status = 0;
        // Polls up to 100 times at 10 ms for the child to exit after quit.
        for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(10000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status, 0);
        }
    }
    ElcomatDevsim(const ElcomatDevsim&) = delete;
    ElcomatDevsim& operator=(const ElcomatDevsim&) = delete;

    const std::string& Path() const { return path_; }
    void Send(const std::string& command) {
        const std::string line = command + "\n";
        [[maybe_unused]] const ssize_t n = ::write(toChild_, line.data(), line.size());
        char discard[256];
        // Returns as soon as nothing is waiting, since the pipe is non-blocking.
        while (::read(fromChild_, discard, sizeof discard) > 0) {}
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    std::string path_;
};
