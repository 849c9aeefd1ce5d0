#include "startupconfiguration.h"

#include "base/log.h"
#include "base/messagetext.h"
#include "platform/serialport.h"
#include "base/programfile.h"
#include "base/runtimeoptions.h"
#include "settings/logobject.h"
#include "settings/reginifile.h"

#include <cstdio>

namespace {
constexpr int kIniStore = 10;
}

t_startupconfiguration::t_startupconfiguration() = default;
t_startupconfiguration::~t_startupconfiguration() {
    if (log_) SetLogSink(nullptr);
}

void t_startupconfiguration::Apply(const CommandLine& commandLine, t_nuvapplication& application) {
    SetStoreDefaults(kIniStore, application.Name(), ProgramFile("INI"),
                     ProgramFolder() + "VAZEZUV.INI");
    application.options |= 1u; // configuration in the INI file next to the program
    if (commandLine.init) std::remove(ProgramFile("INI").c_str());

    t_reginifile ini(0, "Application", MainSettingsFile());
    RuntimeOptions& runtime = Runtime();
    runtime.dateCheck = ini.ReadInteger("DateCheck", 1, 1, 0) == 1;
    runtime.timeCheck = ini.ReadInteger("TimeCheck", 1, 1, 0) == 1;
    if (ini.ReadInteger("LogFile", 0, 1, 0) == 1) {
        log_ = std::make_unique<t_logobject>();
        log_->Create(ProgramFile("LOG"), false, true);
        SetLogSink([log = log_.get()](const std::string& line) { log->WriteLine(line); });
    }
    // A serial port may be named in the configuration ("COM3=/dev/ttyACM0"), for adapters
    // that do not appear as ttyUSB or ttyS, and for the simulator's pseudo-terminals.
    platform::SetComPortResolver([](int comNumber) {
        t_reginifile ports(0, "Hardware\\Ports", MainSettingsFile());
        return ports.ReadText(FormatString("COM%d", {comNumber}));
    });
    int starts = ini.ReadInteger("StartCount", 0, 0, 0);
    if (starts < 0) starts = 0;
    runtime.startCount = starts;
    application.startCount = starts;
    ini.WriteInteger("StartCount", starts + 1);
}
