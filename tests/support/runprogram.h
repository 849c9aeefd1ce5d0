#pragma once
#include "support/testfolder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs a shell command line and collects its exit code, standard output and standard error.
struct ProgramOutput {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline ProgramOutput RunProgram(const std::string& commandLine) {
    char errFile[] = "/tmp/kiv-stderr-XXXXXX";
    const int fd = ::mkstemp(errFile);
    if (fd >= 0) ::close(fd);
    ProgramOutput run;
    FILE* pipe = popen((commandLine + " 2>" + errFile).c_str(), "r");
    if (pipe) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            run.out.append(buffer.data(), n);
        const int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.err = ReadBytes(errFile);
    std::remove(errFile);
    return run;
}
