#pragma once
#include "platform/serialport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A serial port as the sensors use it: synchronous calls on the window thread, an error code
// after every call, and an operator-readable error text composed from the failed operation.
class t_rs232 {
public:
    // What failed (the error context of the composed text).
    enum Context {
        SendContext = 0,
        OpenContext = 1,
        CloseContext = 2,
        ReadSettings = 3,
        ApplySettings = 4,
        QueueStatus = 5,
        ChangeLine = 6,
        ElcomatCommand = 51
    };
    // lastError beyond the port's own codes.
    enum : int {
        NotOpenError = -1,
        SettingsRejected = -17,
        SettingsUnreadable = -18,
        ModemStatusUnreadable = 2
    };
    enum ModemLine { ClearToSend = 8, DataSetReady = 9, CarrierDetect = 10, RingIndicator = 11 };

    struct Line {
        int baudRate = 9600;
        int byteSize = 8;
        int parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
        int stopBits = 0; // 0 one, 1 one and a half, 2 two
    };

    t_rs232();
    virtual ~t_rs232();

    virtual void SetDefaults();
    bool IsOpen() const { return port_->isOpen(); }
    // The updating form: lastError 0 when open, −1 when not.
    bool IsOpenUpdate();
    // Port n ≤ 0 only closes. Opening applies the line settings (through OnSetup) and the
    // buffer sizes; any failure closes the port again.
    bool OpenPort(int n);
    bool ClosePort();
    bool SetLineSettings(int baudRate, int byteSize, int parity, int stopBits);
    struct QueueKind {
        enum : int { Input = 0, Output = 1 };
    };
    // Bytes waiting to be read (Input) or sent (any other kind); −1 when unknown.
    int QueueCount(int kind);
    int Read(char* buffer, int n);
    int Write(const char* buffer, int n);
    bool PurgeInput();
    bool ModemLine(int line);
    // Writes and then waits `sendPause` ms dispatching events. n < 0: the whole text.
    int Send(std::string_view text, int n = -1, bool onlyWhenIdle = false);
    virtual void ReportError(int context);
    std::string ErrorDescription() const;

    platform::SerialPort& Port() { return *port_; }

    int inBufferSize = 1024, outBufferSize = 1024;
    int portNumber = 0;
    int lastError = 0;
    std::uint16_t eventMask = 0xFFFF;
    Line line;
    int sendDepth = 0;
    int maxSendDepth = 0;
    int sendPause = 0;
    std::string errorText;
    int devicePort = 0;
    int errorContext = 0;
    int defaultContext = 0;
    // Called while opening, before the line settings are applied: the sensor may adjust them.
    std::function<void(t_rs232& port, platform::LineSettings& settings)> OnSetup;

private:
    void takeError();

    std::unique_ptr<platform::SerialPort> port_;
};

// The procedural port operations of the sensors that keep a bare port. Errors as lastError.
using PortHandle = std::unique_ptr<platform::SerialPort>;
PortHandle PortOpen(int n, int& error);
bool PortClose(PortHandle& handle, int& error);
// Applies and reads back baud rate, byte size, parity and stop bits: error −2 when the
// driver put something else in their place. Flags: XON/XOFF (0x100 | 0x200) and CTS (0x4)
// become the flow control; the others have no meaning here.
bool PortConfigure(platform::SerialPort* handle, int& error, int baudRate, unsigned clearFlags,
                   unsigned setFlags, int stopBits, int parity, int byteSize);
int PortInQueue(platform::SerialPort* handle, int& error);
int PortOutQueue(platform::SerialPort* handle, int& error);
int PortRead(platform::SerialPort* handle, int& error, char* buffer, int n);
// −2 with onlyWhenIdle while bytes wait to go out.
int PortWrite(platform::SerialPort* handle, int& error, std::string_view text,
              bool onlyWhenIdle = false);
