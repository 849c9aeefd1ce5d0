#include "platform/serialport.h"

#include <filesystem>
#include <mutex>

namespace platform {

std::string SerialErrorText(SerialError error) {
    switch (error) {
    case SerialError::None:
        return {};
    case SerialError::NotFound:
        return "Port not found";
    case SerialError::AccessDenied:
        return "Port in use or access denied";
    case SerialError::NotOpen:
        return "Port not open";
    case SerialError::WriteFault:
        return "Port write error";
    case SerialError::ReadFault:
        return "Port read error";
    case SerialError::DeviceFailure:
        return "Port failed or removed";
    case SerialError::InvalidParameter:
        return "Port setting not supported";
    }
    return "Port error " + std::to_string(static_cast<int>(error));
}

SerialPort::SerialPort() : alive_(std::make_shared<bool>(true)) {}

SerialPort::~SerialPort() {
    *alive_ = false;
}

void SerialPort::announceArrival() {
    if (!arrivalHandler_) return;
    if (announcing_) {
        arrivedWhileAnnouncing_ = true;
        return;
    }
    const std::shared_ptr<bool> alive = alive_;
    announcing_ = true;
    do {
        arrivedWhileAnnouncing_ = false;
        const ArrivalHandler handler = arrivalHandler_; // the handler may replace itself
        handler();
        if (!*alive) return; // the handler destroyed the port
    } while (arrivedWhileAnnouncing_ && arrivalHandler_);
    announcing_ = false;
}

namespace {

std::mutex resolverMutex;
std::function<std::string(int)>& resolverSlot() {
    static std::function<std::string(int)> resolver;
    return resolver;
}

} // namespace

void SetComPortResolver(std::function<std::string(int comNumber)> resolver) {
    std::lock_guard lock(resolverMutex);
    resolverSlot() = std::move(resolver);
}

std::string ComPortDevicePath(int comNumber) {
    {
        std::lock_guard lock(resolverMutex);
        if (resolverSlot()) {
            std::string configured = resolverSlot()(comNumber);
            if (!configured.empty()) return configured;
        }
    }
    const std::string index = std::to_string(comNumber - 1);
    std::string usb = "/dev/ttyUSB" + index;
    std::error_code ec;
    if (std::filesystem::exists(usb, ec)) return usb;
    return "/dev/ttyS" + index;
}

} // namespace platform
