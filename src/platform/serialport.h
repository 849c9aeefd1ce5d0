#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Parity { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class StopBits { One = 0, OneAndHalf = 1, Two = 2 };
enum class FlowControl { None, XonXoff, RtsCts };

struct LineSettings {
    int baudRate = 9600;
    int dataBits = 8; // 5..8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    FlowControl flowControl = FlowControl::None;
    bool operator==(const LineSettings&) const = default;
};

inline bool IsValidLineSettings(const LineSettings& s) {
    return s.baudRate > 0 && s.dataBits >= 5 && s.dataBits <= 8;
}

struct ModemLines {
    bool cts = false; // clear to send
    bool dsr = false; // data set ready
    bool ri = false;  // ring indicator
    bool dcd = false; // data carrier detect
    bool operator==(const ModemLines&) const = default;
};

// Why the last call on a port failed. The numbers are stable: the acquisition code shows them
// to the operator and keys its port status texts on them (2 reads "Port not found").
enum class SerialError : int {
    None = 0,
    NotFound = 2,          // no such COM number or device
    AccessDenied = 5,      // held by this or another program, or no permission
    NotOpen = 6,           // the call needs an open port
    WriteFault = 29,       // the device refused the bytes
    ReadFault = 30,        // the device could not be read
    DeviceFailure = 31,    // the device failed or went away while open
    InvalidParameter = 87, // a setting the port does not take
};

// The operator-readable text of an error; empty for None.
std::string SerialErrorText(SerialError error);

// Events on the wire rather than failures of a call; they accumulate until taken.
enum LineErrorFlags : unsigned {
    LineOverrun = 1u, // received bytes were lost before the program could take them
    LineParity = 2u,
    LineFraming = 4u,
    LineBreak = 8u,
};

// One serial port, used on the window thread (modemLines() excepted, see there).
//
// Every call except the pure queries (isOpen, portNumber, devicePath, the error getters and
// modemLines) sets the error state: None when it succeeded, the reason when it failed, so
// a failure is never left standing behind a later success nor the other way round.
class SerialPort {
public:
    using ArrivalHandler = std::function<void()>;

    SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    virtual ~SerialPort(); // closes the port

    // Opens COM `comNumber` (1..255) exclusively with the current line settings, closing
    // the port first. Failure leaves the port closed.
    virtual bool open(int comNumber) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int portNumber() const = 0;         // 0 while closed
    virtual std::string devicePath() const = 0; // empty while closed

    // Taken at once when open, else kept for the next open.
    virtual bool setLineSettings(const LineSettings& settings) = 0;
    // The settings as the driver holds them (read back from the device while open), so a
    // caller can see that a requested value was silently replaced.
    virtual std::optional<LineSettings> lineSettings() = 0;
    // Requested driver buffer sizes. The port never drops received bytes to honour a
    // smaller input size: lost readings cost more than memory.
    virtual bool setBufferSizes(int inputBytes, int outputBytes) = 0;

    // Bytes that read() can deliver now / bytes still waiting to go out; -1 when closed.
    virtual int inputQueue() = 0;
    virtual int outputQueue() = 0;
    // Never blocks: copies up to `maxBytes` of what has arrived. -1 when closed or failed.
    virtual int read(char* buffer, int maxBytes) = 0;
    // Hands the bytes to the driver; returns how many it took, -1 when closed or failed.
    virtual int write(const char* data, int count) = 0;
    int write(std::string_view bytes) {
        return write(bytes.data(), static_cast<int>(bytes.size()));
    }
    virtual bool purge(bool input, bool output) = 0;

    // May be called from any thread (the remote-trigger poll runs off the window thread);
    // it does not touch the error state. nullopt when closed or the lines cannot be read.
    virtual std::optional<ModemLines> modemLines() = 0;
    virtual bool setDtr(bool on) = 0;
    virtual bool setRts(bool on) = 0;

    // LineErrorFlags seen since the last call, then cleared.
    virtual unsigned takeLineErrors() = 0;

    SerialError lastError() const { return error_; }
    std::string errorText() const { return SerialErrorText(error_); }
    void clearError() { error_ = SerialError::None; }

    // Called on the window thread after bytes arrived. A handler that waits dispatching
    // events is not re-entered: bytes arriving meanwhile call it once more after it returns.
    // It is not repeated for bytes it leaves unread; the handler may close or destroy the port.
    void setArrivalHandler(ArrivalHandler handler) { arrivalHandler_ = std::move(handler); }

protected:
    bool setError(SerialError error) {
        error_ = error;
        return error == SerialError::None;
    }
    void announceArrival();
    bool announcing() const { return announcing_; }

private:
    SerialError error_ = SerialError::None;
    ArrivalHandler arrivalHandler_;
    bool announcing_ = false;
    bool arrivedWhileAnnouncing_ = false;
    std::shared_ptr<bool> alive_;
};

// COM n names a device: what the resolver returns for n when it is set and returns a
// non-empty path (the program points it at key "COMn" of section "Hardware\Ports" of its
// INI file), else /dev/ttyUSB(n-1) when that exists, else /dev/ttyS(n-1).
void SetComPortResolver(std::function<std::string(int comNumber)> resolver);
std::string ComPortDevicePath(int comNumber);

inline constexpr int kMaxComNumber = 255;

} // namespace platform
