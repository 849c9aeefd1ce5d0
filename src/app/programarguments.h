#pragma once
#include <optional>
#include <string>
#include <vector>

// The program's command line: the switches "/INIT" and "/PW=password" kept from earlier
// installations, and the Linux conventions --home, --version and --help.
struct ProgramArguments {
    bool init = false;                   // "/INIT": start from an empty configuration
    std::optional<std::string> password; // "/PW=…": start in service mode with this password
    std::string home;                    // --home DIR
    bool version = false;
    bool help = false;
    std::vector<std::string> documents; // measured-value files (*.ASC) to open after start-up
    std::string error;                  // not empty: the command line is unusable
};

ProgramArguments ParseProgramArguments(const std::vector<std::string>& arguments);

std::string UsageText(const std::string& programName);
