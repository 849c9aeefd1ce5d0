#include "acquisition/rs232messsensor.h"

#include "platform/services.h"
#include "settings/reginifile.h"

namespace {

// The key of the configured port in a sensor's section.
constexpr char kPortKey[] = "RS232-Parameter";

} // namespace

t_rs232_messsensor::t_rs232_messsensor(std::string name, bool simulationOn, int channelCount)
    : t_messsensor(std::move(name), channelCount), port_(std::make_unique<t_rs232>()) {
    simulation = simulationOn;
    hasPort = true;
}

int t_rs232_messsensor::PortNumber(int source) const {
    return source == PortSource::InUse ? port_->portNumber : 0;
}

void t_rs232_messsensor::LoadSettings(int kind, const std::string& file,
                                      const std::string& section) {
    if (hasPort) {
        t_reginifile ini(kind, section, file);
        configuredPort = ini.ReadInteger(kPortKey, configuredPort, 20, 0);
    }
    LoadSpanLimits(*this, kind, file, section);
}

void t_rs232_messsensor::SaveSettings(int kind, const std::string& file,
                                      const std::string& section) const {
    if (hasPort) {
        t_reginifile ini(kind, section, file);
        ini.WriteInteger(kPortKey, port_->portNumber);
    }
    SaveSpanLimits(*this, kind, file, section);
}

void t_rs232_messsensor::SetTiming(int kind, int value) {
    if (kind == TimingKind::Timeout && value >= 10 && value <= 2000)
        timeout = static_cast<std::uint32_t>(value);
}

bool t_rs232_messsensor::OpenWithSettings(int port, int baudRate, int byteSize, int parity,
                                          int stopBits) {
    const bool wasRunning = Clock().Running();
    Clock().SetRunning(false);
    port_->ClosePort();
    port_->SetDefaults();
    bool success = false;
    if (port > 0) {
        port_->portNumber = port;
        port_->OpenPort(port);
        platform::waitDispatching(200);
        success = port_->lastError == 0;
    }
    if (success && baudRate > 0) {
        port_->SetLineSettings(baudRate, byteSize, parity, stopBits);
        platform::waitDispatching(200);
        success = port_->lastError == 0;
    }
    Clock().SetRunning(wasRunning);
    return success;
}
