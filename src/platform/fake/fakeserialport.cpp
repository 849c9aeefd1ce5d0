/*
 * Simulates COM ports for tests. FakeSerialDevices maps COM numbers to FakeSerialDevice objects
 * that a test drives, and open() links a FakeSerialPort handle to one of them in both directions.
 * While they are linked, push() feeds the input that read() drains, and write() collects bytes for
 * takeWritten(). Settings and buffer sizes set on a closed port are stored and applied at open().
 * Injected failures are checked by open(), setLineSettings() and write().
 */
#include "platform/fake/fakeserialport.h"

#include <algorithm>
#include <cstring>

namespace platform::fake {

void FakeSerialDevice::push(std::string_view bytes) {
    // Bytes are stored only while a port holds the device, so bytes pushed before open() never
    // reach read().
    if (!port_ || bytes.empty()) return;
    input_.append(bytes);
    port_->announceArrival();
}

std::string FakeSerialDevice::takeWritten() {
    std::string taken;
    // Swapping leaves written_ empty, so the next take returns only later writes.
    taken.swap(written_);
    return taken;
}

FakeSerialDevice& FakeSerialDevices::connect(int comNumber) {
    // Later calls return the same device, with its injected state kept.
    auto& slot = devices_[comNumber];
    if (!slot) slot = std::make_unique<FakeSerialDevice>(comNumber);
    return *slot;
}

FakeSerialDevice* FakeSerialDevices::find(int comNumber) {
    const auto it = devices_.find(comNumber);
    return it == devices_.end() ? nullptr : it->second.get();
}

FakeSerialPort::~FakeSerialPort() {
    close();
}

bool FakeSerialPort::open(int comNumber) {
    close();
    FakeSerialDevice* device = devices_.find(comNumber);
    // close() first frees any earlier device, then the checks run in this order. A second port
    // opening a device that is already held gets AccessDenied.
    if (!device || !device->present_) return setError(SerialError::NotFound);
    if (device->openFailure_ != SerialError::None) return setError(device->openFailure_);
    if (device->port_) return setError(SerialError::AccessDenied); // exclusive
    if (device->settingsFailure_ != SerialError::None) return setError(device->settingsFailure_);
    device_ = device;
    device->port_ = this;
    device->input_.clear();
    // openCount_ counts only opens that passed every check. Buffer sizes chosen while the port was
    // closed reach the device here.
    ++device->openCount_;
    device->inputBufferSize_ = inputBufferSize_;
    device->outputBufferSize_ = outputBufferSize_;
    applySettings();
    return setError(SerialError::None);
}

void FakeSerialPort::close() {
    // This is also called by open() and the destructor; without a device it only resets the error.
    if (device_) {
        device_->port_ = nullptr;
        device_->input_.clear(); // whatever was not read is gone with the handle
        device_ = nullptr;
    }
    setError(SerialError::None);
}

std::string FakeSerialPort::devicePath() const {
    return device_ ? "fake:COM" + std::to_string(device_->comNumber()) : std::string();
}

void FakeSerialPort::applySettings() {
    // Needs an open device. Asking for 9600 after replaceBaudRate(4800) applies 4800 on the
    // device, while settings_ keeps 9600.
    device_->settings_ = settings_;
    if (device_->replacementBaud_ > 0) device_->settings_.baudRate = device_->replacementBaud_;
}

bool FakeSerialPort::setLineSettings(const LineSettings& settings) {
    // Validity is checked before open state, so invalid settings fail even on a closed port, which
    // otherwise only stores them.
    if (!IsValidLineSettings(settings)) return setError(SerialError::InvalidParameter);
    if (device_) {
        if (!usable()) return false;
        if (device_->settingsFailure_ != SerialError::None)
            return setError(device_->settingsFailure_);
    }
    settings_ = settings;
    if (device_) applySettings();
    return setError(SerialError::None);
}

std::optional<LineSettings> FakeSerialPort::lineSettings() {
    // A closed port reports the requested settings; an open one reports what the device applied,
    // including any replaced baud rate.
    if (!device_) {
        setError(SerialError::None);
        return settings_;
    }
    if (!usable()) return std::nullopt;
    setError(SerialError::None);
    return device_->settings_;
}

bool FakeSerialPort::setBufferSizes(int inputBytes, int outputBytes) {
    if (inputBytes <= 0 || outputBytes <= 0) return setError(SerialError::InvalidParameter);
    if (device_ && !usable()) return false;
    inputBufferSize_ = inputBytes;
    outputBufferSize_ = outputBytes;
    if (device_) {
        device_->inputBufferSize_ = inputBytes;
        device_->outputBufferSize_ = outputBytes;
    }
    return setError(SerialError::None);
}

bool FakeSerialPort::usable() {
    if (!device_) return setError(SerialError::NotOpen);
    // A device made absent after open() fails every usable() call with DeviceFailure, while
    // isOpen() stays true.
    if (!device_->present_) return setError(SerialError::DeviceFailure);
    return true;
}

int FakeSerialPort::inputQueue() {
    if (!usable()) return -1;
    setError(SerialError::None);
    return static_cast<int>(device_->input_.size());
}

int FakeSerialPort::outputQueue() {
    if (!usable()) return -1;
    setError(SerialError::None);
    return device_->outputQueue_;
}

int FakeSerialPort::read(char* buffer, int maxBytes) {
    if (!usable()) return -1;
    // A negative maxBytes counts as 0. With 5 bytes queued, read(buf, 3) returns 3 and leaves 2.
    const auto n = std::min<std::size_t>(device_->input_.size(),
                                         static_cast<std::size_t>(std::max(maxBytes, 0)));
    if (n > 0) std::memcpy(buffer, device_->input_.data(), n);
    device_->input_.erase(0, n);
    setError(SerialError::None);
    return static_cast<int>(n);
}

int FakeSerialPort::write(const char* data, int count) {
    if (!usable()) return -1;
    // A failing write stores nothing. Writes never change the output queue, which only
    // setOutputQueue sets.
    if (device_->writeFailure_ != SerialError::None) {
        setError(device_->writeFailure_);
        return -1;
    }
    if (count > 0) device_->written_.append(data, static_cast<std::size_t>(count));
    setError(SerialError::None);
    return std::max(count, 0);
}

bool FakeSerialPort::purge(bool input, bool output) {
    if (!usable()) return false;
    if (input) {
        device_->input_.clear();
        ++device_->inputPurges_;
    }
    if (output) {
        device_->outputQueue_ = 0;
        ++device_->outputPurges_;
    }
    return setError(SerialError::None);
}

std::optional<ModemLines> FakeSerialPort::modemLines() {
    if (!device_ || !device_->present_ || !device_->modemLinesReadable_) return std::nullopt;
    return device_->modemLines_;
}

bool FakeSerialPort::setDtr(bool on) {
    if (!usable()) return false;
    device_->dtr_ = on;
    return setError(SerialError::None);
}

bool FakeSerialPort::setRts(bool on) {
    if (!usable()) return false;
    device_->rts_ = on;
    return setError(SerialError::None);
}

unsigned FakeSerialPort::takeLineErrors() {
    // The flags are read and cleared together. A closed port returns 0 and keeps the injected
    // flags for a later open.
    if (!device_) return 0;
    const unsigned flags = device_->lineErrors_;
    device_->lineErrors_ = 0;
    return flags;
}

} // namespace platform::fake
