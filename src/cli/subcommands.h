#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// The command-line front end: `kiv evaluate …` (and later `kiv record`, `kiv measure`).
// True when `command` is one of its subcommands.
bool IsCommandLineCommand(const std::string& command);

// Runs the subcommand arguments[0] with the rest; returns the exit code. `programFolder` is
// the folder of the configuration, whose date and time checks the commands honour.
int RunCommandLine(const std::vector<std::string>& arguments, const std::string& programFolder,
                   std::ostream& out, std::ostream& err);
