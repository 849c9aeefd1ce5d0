#include "app/startupconfiguration.h"

#include "base/log.h"
#include "base/programfile.h"
#include "base/runtimeoptions.h"
#include "settings/logobject.h"
#include "settings/programstores.h"
#include "settings/reginifile.h"

#include <cstdio>

namespace {

// How often the program was started, in section [Application].
constexpr char kStartCountKey[] = "StartCount";

} // namespace

t_startupconfiguration::t_startupconfiguration() = default;
t_startupconfiguration::~t_startupconfiguration() {
    if (log_) SetLogSink(nullptr);
}

void t_startupconfiguration::Apply(const ProgramArguments& commandLine,
                                   t_nuvapplication& application) {
    ConfigureProgramStores(application.Name());
    application.options |= 1u; // configuration in the INI file next to the program
    if (commandLine.init) std::remove(ProgramFile("INI").c_str());

    ReadFileChecks();
    t_reginifile ini(StoreKind::Default, "Application", MainSettingsFile());
    RuntimeOptions& runtime = Runtime();
    if (ini.ReadInteger("LogFile", 0, 1, 0) == 1) {
        log_ = std::make_unique<t_logobject>();
        log_->Create(ProgramFile("LOG"), false, true);
        SetLogSink([log = log_.get()](const std::string& line) { log->WriteLine(line); });
    }
    int starts = ini.ReadInteger(kStartCountKey, 0, 0, 0);
    if (starts < 0) starts = 0;
    runtime.startCount = starts;
    application.startCount = starts;
    ini.WriteInteger(kStartCountKey, starts + 1);
}
