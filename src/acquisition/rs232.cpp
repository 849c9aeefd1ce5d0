/*
 * Wraps a platform serial port in two forms: the t_rs232 object and free Port functions that
 * return the error through a reference. The object records lastError after its calls, composes an
 * operator text in ReportError and keeps its line settings across reopenings. Both forms turn Line
 * numbers into platform settings through toPlatform. The object keeps the flow control the driver
 * reports, while PortConfigure derives it from flags. OpenPort, SetLineSettings, QueueCount and
 * Send call ReportError themselves; Read, Write and ModemLine only set lastError.
 */
#include "acquisition/rs232.h"

#include "base/messagetext.h"
#include "platform/services.h"

namespace {

platform::LineSettings toPlatform(const t_rs232::Line& l, platform::FlowControl flow) {
    platform::LineSettings s;
    s.baudRate = l.baudRate;
    s.dataBits = l.byteSize;
    // Parity outside 0 … 4 and stop bits outside 0 … 2 fall back to 0, meaning no parity and one
    // stop bit.
    s.parity = static_cast<platform::Parity>(l.parity >= 0 && l.parity <= 4 ? l.parity : 0);
    s.stopBits =
        static_cast<platform::StopBits>(l.stopBits >= 0 && l.stopBits <= 2 ? l.stopBits : 0);
    s.flowControl = flow;
    return s;
}

int code(platform::SerialError e) {
    return static_cast<int>(e);
}

} // namespace

t_rs232::t_rs232() : port_(platform::services().createSerialPort()) {
    SetDefaults();
}

t_rs232::~t_rs232() {
    port_->close();
}

void t_rs232::SetDefaults() {
    inBufferSize = 1024;
    outBufferSize = 1024;
    eventMask = 0xFFFF;
    line = Line{};
}

bool t_rs232::IsOpenUpdate() {
    lastError = IsOpen() ? 0 : NotOpenError;
    return lastError == 0;
}

void t_rs232::takeError() {
    lastError = code(port_->lastError());
}

bool t_rs232::OpenPort(int n) {
    ClosePort();
    // The previous port is closed first even when n ≤ 0, which then succeeds with nothing open.
    if (n <= 0) return true;
    // Recorded before the attempt so that the open error text can name the requested port;
    // portNumber is set only on success.
    devicePort = n;
    if (!port_->open(n)) {
        takeError();
        ReportError(OpenContext);
        return false;
    }
    portNumber = n;
    sendDepth = 0;
    lastError = 0;
    std::optional<platform::LineSettings> current = port_->lineSettings();
    if (!current) {
        takeError();
        ReportError(ReadSettings);
    } else {
        // Flow control is kept from the driver's current settings; OnSetup sees the whole settings
        // and may change them before they are applied.
        platform::LineSettings wanted = toPlatform(line, current->flowControl);
        if (OnSetup) OnSetup(*this, wanted);
        if (!port_->setLineSettings(wanted) ||
            !port_->setBufferSizes(inBufferSize, outBufferSize)) {
            takeError();
            ReportError(ApplySettings);
        }
    }
    // Any failure above leaves the port closed and portNumber at 0. The failing code is restored
    // after the close so the caller can read it.
    if (lastError != 0) {
        const int failure = lastError;
        port_->close();
        portNumber = 0;
        lastError = failure;
    }
    return lastError == 0;
}

bool t_rs232::ClosePort() {
    lastError = 0;
    if (port_->isOpen()) port_->close();
    portNumber = 0;
    return true;
}

bool t_rs232::SetLineSettings(int baudRate, int byteSize, int parity, int stopBits) {
    if (!IsOpenUpdate()) {
        ReportError(ChangeLine);
        return false;
    }
    const std::optional<platform::LineSettings> current = port_->lineSettings();
    if (!current) {
        lastError = SettingsUnreadable;
        ReportError(ChangeLine);
        return false;
    }
    // Stored before applying, so even a rejected change stays in `line` and is applied by the next
    // OpenPort.
    line = Line{baudRate, byteSize, parity, stopBits};
    if (!port_->setLineSettings(toPlatform(line, current->flowControl))) {
        lastError = SettingsRejected;
        ReportError(ChangeLine);
        return false;
    }
    lastError = 0;
    return true;
}

int t_rs232::QueueCount(int kind) {
    // Any kind other than Input reads the output queue.
    const int count = kind == QueueKind::Input ? port_->inputQueue() : port_->outputQueue();
    if (count < 0) {
        takeError();
        ReportError(QueueStatus);
        return -1;
    }
    return count;
}

int t_rs232::Read(char* buffer, int n) {
    if (!IsOpen()) {
        lastError = NotOpenError;
        return -1;
    }
    const int count = port_->read(buffer, n);
    // lastError is taken from the port after every read, so it reports this call only.
    takeError();
    return count;
}

int t_rs232::Write(const char* buffer, int n) {
    if (!IsOpen()) {
        lastError = NotOpenError;
        return -1;
    }
    const int count = port_->write(buffer, n);
    takeError();
    return count;
}

bool t_rs232::PurgeInput() {
    // Only the input side is purged, and lastError is not touched.
    return IsOpen() && port_->purge(true, false);
}

bool t_rs232::ModemLine(int which) {
    if (!IsOpen()) {
        lastError = NotOpenError;
        return false;
    }
    const std::optional<platform::ModemLines> lines = port_->modemLines();
    if (!lines) {
        lastError = ModemStatusUnreadable;
        return false;
    }
    switch (which) {
    case ClearToSend:
        return lines->cts;
    case DataSetReady:
        return lines->dsr;
    case CarrierDetect:
        return lines->dcd;
    case RingIndicator:
        return lines->ri;
    // Any other line number answers false without setting lastError.
    default:
        return false;
    }
}

int t_rs232::Send(std::string_view text, int n, bool onlyWhenIdle) {
    if (!IsOpen()) return 0;
    lastError = 0;
    // maxSendDepth 0 means no limit. At the limit nothing is written and 0 comes back, as for a
    // closed port.
    if (maxSendDepth > 0 && sendDepth >= maxSendDepth) return 0;
    if (onlyWhenIdle && port_->outputQueue() != 0) return -1;
    // Example: for "ABC", n = 5 and n = -1 both send 3 bytes.
    if (n < 0 || n > static_cast<int>(text.size())) n = static_cast<int>(text.size());
    ++sendDepth;
    const int written = Write(text.data(), n);
    const int error = lastError; // the wait may run other commands on this port
    platform::waitDispatching(sendPause);
    --sendDepth;
    lastError = error;
    if (lastError != 0) ReportError(SendContext);
    return written;
}

void t_rs232::ReportError(int context) {
    // Context 0 is SendContext, so a failed send is reported under defaultContext.
    errorContext = context != 0 ? context : defaultContext;
    errorText.clear();
    // These three codes count as no error: lastError is cleared and errorText stays empty.
    if (lastError == 3 || lastError == 8 || lastError == 120) lastError = 0;
    if (lastError == 0) return;
    // An open error names devicePort, because portNumber is still 0 then; other errors give the
    // port, the error code and the context.
    if (errorContext == OpenContext)
        errorText = FormatText(9120, devicePort);
    else
        errorText =
            FormatString("COM %d - %s %d - %d",
                         {portNumber, CommonWord(CommonWordCode::Error), lastError, errorContext});
}

std::string t_rs232::ErrorDescription() const {
    if (lastError == 0) return {};
    std::string text;
    // The tens of the code pick the text group and the units pick the entry, so 57 loads entry 7
    // of 9129. Multiples of ten, codes outside 1 … 120 and empty entries fall back to 9121.
    if (lastError >= 1 && lastError <= 120 && lastError % 10 != 0)
        text = LoadText(9124 + lastError / 10, lastError % 10);
    return text.empty() ? FormatText(9121, lastError) : text;
}

PortHandle PortOpen(int n, int& error) {
    // n ≤ 0 fails with error -1 without creating a port.
    if (n <= 0) {
        error = -1;
        return nullptr;
    }
    PortHandle port = platform::services().createSerialPort();
    if (!port->open(n)) {
        error = code(port->lastError());
        return nullptr;
    }
    error = 0;
    return port;
}

bool PortClose(PortHandle& handle, int& error) {
    error = 0;
    // An empty handle is already closed, and closing always succeeds.
    if (!handle) return true;
    handle->close();
    handle.reset();
    return true;
}

bool PortConfigure(platform::SerialPort* handle, int& error, int baudRate, unsigned clearFlags,
                   unsigned setFlags, int stopBits, int parity, int byteSize) {
    if (!handle) {
        error = -1;
        return false;
    }
    const std::optional<platform::LineSettings> current = handle->lineSettings();
    if (!current) {
        error = code(handle->lastError());
        return false;
    }
    unsigned flags = 0;
    // The current flow control becomes flags first, so it is kept unless a flag is set or cleared.
    // Example: RTS/CTS gives 0x4; clearFlags 0x4 with setFlags 0x100 leaves 0x100, which means
    // XON/XOFF.
    if (current->flowControl == platform::FlowControl::XonXoff) flags |= 0x300u;
    if (current->flowControl == platform::FlowControl::RtsCts) flags |= 0x4u;
    flags = (flags | setFlags) & ~clearFlags;
    const platform::FlowControl flow = (flags & 0x300u) ? platform::FlowControl::XonXoff
                                       : (flags & 0x4u) ? platform::FlowControl::RtsCts
                                                        : platform::FlowControl::None;
    const platform::LineSettings wanted = toPlatform({baudRate, byteSize, parity, stopBits}, flow);
    if (!handle->setLineSettings(wanted)) {
        error = code(handle->lastError());
        return false;
    }
    const std::optional<platform::LineSettings> applied = handle->lineSettings();
    if (!applied) {
        error = code(handle->lastError());
        return false;
    }
    // Flow control is not part of the comparison.
    const bool same = applied->baudRate == wanted.baudRate &&
                      applied->dataBits == wanted.dataBits && applied->parity == wanted.parity &&
                      applied->stopBits == wanted.stopBits;
    error = same ? 0 : -2;
    return same;
}

int PortInQueue(platform::SerialPort* handle, int& error) {
    if (!handle) {
        error = -1;
        return -1;
    }
    const int count = handle->inputQueue();
    error = code(handle->lastError());
    return count;
}

int PortOutQueue(platform::SerialPort* handle, int& error) {
    if (!handle) {
        error = -1;
        return -1;
    }
    const int count = handle->outputQueue();
    error = code(handle->lastError());
    return count;
}

int PortRead(platform::SerialPort* handle, int& error, char* buffer, int n) {
    if (!handle) {
        error = -1;
        return -1;
    }
    const int count = handle->read(buffer, n);
    error = code(handle->lastError());
    return count;
}

int PortWrite(platform::SerialPort* handle, int& error, std::string_view text, bool onlyWhenIdle) {
    if (!handle) {
        error = -1;
        return -1;
    }
    // Returns -2 before writing and leaves error as the caller passed it.
    if (onlyWhenIdle && handle->outputQueue() != 0) return -2;
    const int count = handle->write(text);
    error = code(handle->lastError());
    return count;
}
