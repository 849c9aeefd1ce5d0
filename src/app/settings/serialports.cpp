#include "app/settings/serialports.h"

#include "base/messagetext.h"
#include "platform/serialport.h"
#include "settings/elcglobalobject.h"

#include <filesystem>
#include <fstream>

bool SerialDevicePresent(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return false;
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.rfind("ttyS", 0) != 0) return true;
    // Every ttyS node exists; a port of type 0 has no hardware behind it.
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int kind = 0;
    return type >> kind && kind != 0;
}

std::vector<SerialPortChoice> AvailableSerialPorts(int keep) {
    std::vector<SerialPortChoice> ports;
    for (int com = 1; com <= kSerialPorts; ++com) {
        const std::string path = platform::ComPortDevicePath(com);
        const bool present = SerialDevicePresent(path);
        if (!present && com != keep) continue;
        std::string caption = FormatString("COM %d", {com});
        if (!path.empty()) caption += "  (" + path + (present ? ")" : ", not connected)");
        ports.push_back({com, caption});
    }
    return ports;
}
