#include "commandline.h"

#include "base/programfile.h"
#include "base/runtimeoptions.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "cli/measurecommand.h"
#include "settings/reginifile.h"

#include <filesystem>
#include <ostream>

namespace {

// The switches of the configuration that change how files are read; the command line never
// writes the configuration.
void readConfiguration() {
    std::error_code ec;
    if (!std::filesystem::exists(ProgramFile("INI"), ec)) return;
    t_reginifile ini(10, "Application", ProgramFile("INI"));
    Runtime().dateCheck = ini.ReadInteger("DateCheck", 1, 1, 0) == 1;
    Runtime().timeCheck = ini.ReadInteger("TimeCheck", 1, 1, 0) == 1;
}

} // namespace

bool IsCommandLineCommand(const std::string& command) { return command == "evaluate" || command == "measure"; }

int RunCommandLine(const std::vector<std::string>& arguments, const std::string& programFolder,
                   std::ostream& out, std::ostream& err) {
    if (arguments.empty() || !IsCommandLineCommand(arguments[0])) {
        err << "kiv: unknown command\n";
        return kExitUsage;
    }
    // A folder given with --home is the configuration the command works with from the start.
    std::string folder = programFolder;
    for (size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "--home") folder = arguments[i + 1];
    SetProgramLocation(folder, "kiv");
    readConfiguration();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "measure") return RunMeasure(rest, out, err);
    return RunEvaluate(rest, out, err);
}
