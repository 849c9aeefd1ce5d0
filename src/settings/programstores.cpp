/*
 * Sets the store defaults (INI kind, main and history files in the program folder) and installs a
 * serial-port name lookup; the lookup and ReadFileChecks both read the main settings file through
 * t_reginifile.
 */
#include "settings/programstores.h"

#include "base/messagetext.h"
#include "base/programfile.h"
#include "base/runtimeoptions.h"
#include "platform/serialport.h"
#include "settings/reginifile.h"

void ConfigureProgramStores(const std::string& applicationName) {
    SetStoreDefaults(StoreKind::IniFile, applicationName, ProgramFile("INI"),
                     ProgramFolder() + "VAZEZUV.INI");
    platform::SetComPortResolver([](int comNumber) {
        t_reginifile ports(StoreKind::Default, "Hardware\\Ports", MainSettingsFile());
        return ports.ReadText(FormatString("COM%d", {comNumber}));
    });
}

void ReadFileChecks() {
    t_reginifile ini(StoreKind::Default, "Application", MainSettingsFile());
    // Clamped to [0, 1], so 5 counts as on and a missing key as on.
    Runtime().dateCheck = ini.ReadInteger("DateCheck", 1, 1, 0) == 1;
    Runtime().timeCheck = ini.ReadInteger("TimeCheck", 1, 1, 0) == 1;
}
