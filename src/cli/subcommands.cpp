#include "cli/subcommands.h"

#include "base/programfile.h"
#include "cli/chartcommand.h"
#include "cli/closurecommand.h"
#include "cli/compensatecommand.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "cli/measurecommand.h"
#include "cli/recordcommand.h"
#include "cli/reportcommand.h"
#include "platform/programlocation.h"
#include "platform/version.h"
#include "settings/programstores.h"

#include <ostream>

bool IsCommandLineCommand(const std::string& command) {
    if (command == "compensate" || command == "closure") return true;
    return command == "chart" || command == "evaluate" || command == "measure" ||
           command == "record" || command == "report";
}

int RunCommandLine(const std::vector<std::string>& arguments, const std::string& programFolder,
                   std::ostream& out, std::ostream& err) {
    if (arguments.empty() || !IsCommandLineCommand(arguments[0])) {
        err << "kiv: unknown command\n";
        return kExitUsage;
    }
    // A folder given with --home is the configuration the command works with from the start.
    std::string folder = programFolder;
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "--home") continue;
        platform::ProgramLocationInputs where;
        where.homeOption = arguments[i + 1];
        folder = platform::ResolveProgramFolder(where);
    }
    SetProgramLocation(folder, "kiv");
    // The command line reads the configuration but never writes it.
    ConfigureProgramStores(platform::kProductName);
    ReadFileChecks();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "measure") return RunMeasure(rest, out, err);
    if (arguments[0] == "record") return RunRecord(rest, out, err);
    if (arguments[0] == "chart") return RunChart(rest, out, err);
    if (arguments[0] == "report") return RunReport(rest, out, err);
    if (arguments[0] == "compensate") return RunCompensate(rest, out, err);
    if (arguments[0] == "closure") return RunClosure(rest, out, err);
    return RunEvaluate(rest, out, err);
}
