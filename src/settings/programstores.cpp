#include "settings/programstores.h"

#include "base/messagetext.h"
#include "base/programfile.h"
#include "base/runtimeoptions.h"
#include "platform/serialport.h"
#include "settings/reginifile.h"

namespace {
constexpr int kIniStore = 10;
}

void ConfigureProgramStores(const std::string& applicationName) {
    SetStoreDefaults(kIniStore, applicationName, ProgramFile("INI"),
                     ProgramFolder() + "VAZEZUV.INI");
    platform::SetComPortResolver([](int comNumber) {
        t_reginifile ports(0, "Hardware\\Ports", MainSettingsFile());
        return ports.ReadText(FormatString("COM%d", {comNumber}));
    });
}

void ReadFileChecks() {
    t_reginifile ini(0, "Application", MainSettingsFile());
    Runtime().dateCheck = ini.ReadInteger("DateCheck", 1, 1, 0) == 1;
    Runtime().timeCheck = ini.ReadInteger("TimeCheck", 1, 1, 0) == 1;
}
