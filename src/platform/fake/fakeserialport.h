#pragma once
#include "platform/serialport.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform::fake {

class FakeSerialPort;

// The far end of one fake COM port, driven by a test: the bytes the device sends, what the
// program wrote, the modem lines, and failures to inject.
class FakeSerialDevice {
public:
    explicit FakeSerialDevice(int comNumber) : comNumber_(comNumber) {}
    int comNumber() const { return comNumber_; }

    // Bytes the device sends. They reach the port's input queue and announce themselves when
    // the port is open, and are lost on the wire while it is closed.
    void push(std::string_view bytes);
    std::string takeWritten(); // what the program wrote since the last take
    const std::string& written() const { return written_; }
    void setModemLines(const ModemLines& lines) { modemLines_ = lines; }
    void setModemLinesReadable(bool readable) { modemLinesReadable_ = readable; }
    void setOutputQueue(int bytes) { outputQueue_ = bytes; } // bytes still to go out
    // An absent device is not found by open(); an open port on it fails from then on.
    void setPresent(bool present) { present_ = present; }
    // Each failure holds until it is set back to SerialError::None.
    void failOpen(SerialError error) { openFailure_ = error; }
    void failWrites(SerialError error) { writeFailure_ = error; }
    void failLineSettings(SerialError error) { settingsFailure_ = error; }
    // The driver keeps this baud rate whatever the program asks for; 0 honours the request.
    void replaceBaudRate(int baudRate) { replacementBaud_ = baudRate; }
    void injectLineErrors(unsigned flags) { lineErrors_ |= flags; }
    void injectOverrun() { injectLineErrors(LineOverrun); }

    bool isOpen() const { return port_ != nullptr; }
    int openCount() const { return openCount_; }
    const LineSettings& lineSettings() const { return settings_; } // as applied
    bool dtr() const { return dtr_; }
    bool rts() const { return rts_; }
    int inputBufferSize() const { return inputBufferSize_; }
    int outputBufferSize() const { return outputBufferSize_; }
    int inputPurges() const { return inputPurges_; }
    int outputPurges() const { return outputPurges_; }
    std::size_t unreadInput() const { return input_.size(); }

private:
    friend class FakeSerialPort;
    int comNumber_;
    FakeSerialPort* port_ = nullptr;
    std::string input_;
    std::string written_;
    ModemLines modemLines_;
    bool modemLinesReadable_ = true;
    int outputQueue_ = 0;
    bool present_ = true;
    SerialError openFailure_ = SerialError::None;
    SerialError writeFailure_ = SerialError::None;
    SerialError settingsFailure_ = SerialError::None;
    int replacementBaud_ = 0;
    unsigned lineErrors_ = 0;
    int openCount_ = 0;
    LineSettings settings_;
    bool dtr_ = false;
    bool rts_ = false;
    int inputBufferSize_ = 0;
    int outputBufferSize_ = 0;
    int inputPurges_ = 0;
    int outputPurges_ = 0;
};

// The devices connected to the fake COM numbers; a number without a device is not found.
class FakeSerialDevices {
public:
    FakeSerialDevice& connect(int comNumber); // the device at comNumber, created on first use
    FakeSerialDevice* find(int comNumber);

private:
    std::map<int, std::unique_ptr<FakeSerialDevice>> devices_;
};

class FakeSerialPort : public SerialPort {
public:
    explicit FakeSerialPort(FakeSerialDevices& devices) : devices_(devices) {}
    ~FakeSerialPort() override;

    using SerialPort::write;
    bool open(int comNumber) override;
    void close() override;
    bool isOpen() const override { return device_ != nullptr; }
    int portNumber() const override { return device_ ? device_->comNumber() : 0; }
    std::string devicePath() const override;
    bool setLineSettings(const LineSettings& settings) override;
    std::optional<LineSettings> lineSettings() override;
    bool setBufferSizes(int inputBytes, int outputBytes) override;
    int inputQueue() override;
    int outputQueue() override;
    int read(char* buffer, int maxBytes) override;
    int write(const char* data, int count) override;
    bool purge(bool input, bool output) override;
    std::optional<ModemLines> modemLines() override;
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    unsigned takeLineErrors() override;

private:
    friend class FakeSerialDevice;
    bool usable(); // open and present, else sets the error
    void applySettings();

    FakeSerialDevices& devices_;
    FakeSerialDevice* device_ = nullptr;
    LineSettings settings_;
    int inputBufferSize_ = 1024;
    int outputBufferSize_ = 1024;
};

} // namespace platform::fake
