#pragma once
// Runs kiv-devsim as a child process: its first output line is the pseudo-terminal path, its
// standard input takes commands.
#include "support/childprocess.h"

#include <fcntl.h>

class ElcomatDevsim {
public:
    ElcomatDevsim(const std::string& program, const std::vector<std::string>& args)
        : child_(program, args, false) {
        if (!child_.Started()) return;
        child_.ReadLine(path_);
        // Its answers to our commands are not needed; keep the pipe from filling up.
        ::fcntl(child_.Output(), F_SETFL, O_NONBLOCK);
    }
    ~ElcomatDevsim() {
        if (!child_.Started()) return;
        Send("quit");
        child_.CloseInput();
        child_.Finish(1000);
    }
    ElcomatDevsim(const ElcomatDevsim&) = delete;
    ElcomatDevsim& operator=(const ElcomatDevsim&) = delete;

    const std::string& Path() const { return path_; }
    // Gone without a word, as an instrument whose cable is pulled.
    void Kill() { child_.Signal(SIGKILL); }
    void Send(const std::string& command) {
        child_.Write(command + "\n");
        char discard[256];
        while (::read(child_.Output(), discard, sizeof discard) > 0) {
        }
    }

private:
    ChildProcess child_;
    std::string path_;
};
