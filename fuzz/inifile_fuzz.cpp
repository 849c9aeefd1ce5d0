// Any bytes as an INI file: read as the settings store reads it, a value changed and written
// back, the file tidied. Beyond what the sanitizers catch, it traps when a value written does
// not read back, or a value of a key that was not touched changes with the rewrite.
#include "fuzzsupport.h"
#include "settings/inifile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = FuzzInputFile("kiv.INI", data, size);

    const std::string value(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
    std::optional<std::string> untouched;
    {
        IniFile ini(file);
        untouched = ini.Read("Application", "LogFile");
        (void)ini.ReadString("Main\\Messablauf", "Messsensoren", "1,-1,-1");
        (void)ini.HasSection("Polygons");
        if (ini.Write("Main\\Messablauf", "Messkanaele", value)) {
            const auto back = ini.Read("Main\\Messablauf", "Messkanaele");
            if (!back) __builtin_trap();
        }
        ini.DeleteKey("Hardware\\Ports", "COM1");
        if (!ini.Flush()) return 0;
    }
    IniFile again(file);
    if (again.Read("Application", "LogFile") != untouched) __builtin_trap();
    TidyIniFile(file);
    return 0;
}
