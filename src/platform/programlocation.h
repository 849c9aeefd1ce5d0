#pragma once
#include <string>

namespace platform {

// Where the program keeps its INI file and the files next to it.
struct ProgramLocationInputs {
    std::string homeOption;      // value of --home, empty when not given
    std::string homeEnvironment; // KIV_HOME, empty when unset
    std::string executableFolder;
    std::string xdgConfigHome; // XDG_CONFIG_HOME, empty when unset
    std::string userHome;      // HOME
};

// The first of: --home, KIV_HOME, the executable's folder when it is writable, else
// $XDG_CONFIG_HOME/kiv (default ~/.config/kiv). The folder is returned without a trailing
// separator and is created when missing (except the executable's folder, which exists).
std::string ResolveProgramFolder(const ProgramLocationInputs& inputs);

bool IsWritableFolder(const std::string& folder);

} // namespace platform
