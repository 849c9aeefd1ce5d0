#pragma once
#include "platform/serialport.h"

#include <QSerialPort>

#include <mutex>

namespace platform::qt {

// A COM port on QSerialPort, living on the window thread. QSerialPort locks the device
// against other programs; a process-wide list of claimed devices keeps a second port of this
// program off it too, whatever the lock folder allows.
class QtSerialPort : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;

    using SerialPort::write;
    bool open(int comNumber) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    int portNumber() const override { return isOpen() ? comNumber_ : 0; }
    std::string devicePath() const override { return isOpen() ? path_ : std::string(); }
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
    bool applyToPort(const LineSettings& settings);
    bool failWithPortError(SerialError unexplained = SerialError::DeviceFailure);
    bool usableForWriting();
    void bytesArrived();

    QSerialPort port_;
    int comNumber_ = 0;
    std::string path_;
    std::string claimed_; // the canonical device path held in the claimed list
    LineSettings settings_;
    int inputBufferSize_ = 1024;
    int outputBufferSize_ = 1024;
    bool failed_ = false; // the device failed or went away while open
    bool announcePosted_ = false;

    // The descriptor for modemLines(), which may come from another thread.
    std::mutex descriptorMutex_;
    int descriptor_ = -1;

    // Line-error counters of the driver at the last takeLineErrors().
    bool haveCounters_ = false;
    int overruns_ = 0;
    int parityErrors_ = 0;
    int framingErrors_ = 0;
    int breaks_ = 0;
};

} // namespace platform::qt
