#include "cli/subcommands.h"

#include "base/messagetext.h"
#include "base/programfile.h"
#include "cli/chartcommand.h"
#include "cli/closurecommand.h"
#include "cli/comparecommand.h"
#include "cli/compensatecommand.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "cli/measurecommand.h"
#include "cli/recordcommand.h"
#include "cli/reportcommand.h"
#include "platform/programlocation.h"
#include "platform/version.h"
#include "settings/programstores.h"

#include <cerrno>
#include <csignal>
#include <ostream>

namespace {

int run(const std::string& command, const std::vector<std::string>& rest, std::ostream& out,
        std::ostream& err) {
    if (command == "measure") return RunMeasure(rest, out, err);
    if (command == "record") return RunRecord(rest, out, err);
    if (command == "chart") return RunChart(rest, out, err);
    if (command == "report") return RunReport(rest, out, err);
    if (command == "compensate") return RunCompensate(rest, out, err);
    if (command == "compare") return RunCompare(rest, out, err);
    if (command == "closure") return RunClosure(rest, out, err);
    return RunEvaluate(rest, out, err);
}

// Standard output is an output like any file: what a full disk or a file-size limit cut short
// must not pass for a result. Checked once, after the last write; the stream keeps the
// failure of any write before it, and errno the system's reason.
int checkedOutput(int code, std::ostream& out, std::ostream& err) {
    out.flush();
    if (out.good() || code != kExitOk) return code;
    err << WriteFileErrorText("(standard output)", errno) << "\n";
    return kExitOutputFailed;
}

} // namespace

bool IsCommandLineCommand(const std::string& command) {
    if (command == "compensate" || command == "compare" || command == "closure") return true;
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
    // A file-size limit makes a write fail (and be reported) instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    return checkedOutput(run(arguments[0], rest, out, err), out, err);
}
