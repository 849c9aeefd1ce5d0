#include "platform/qt/qtserialport.h"

#include <QMetaObject>

#include <array>
#include <filesystem>
#include <set>
#include <utility>

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace platform::qt {
namespace {

std::mutex claimedMutex;
std::set<std::string> claimedDevices;

bool claim(const std::string& device) {
    std::lock_guard lock(claimedMutex);
    return claimedDevices.insert(device).second;
}

void release(const std::string& device) {
    std::lock_guard lock(claimedMutex);
    claimedDevices.erase(device);
}

SerialError fromQt(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::NoError:
        return SerialError::None;
    case QSerialPort::DeviceNotFoundError:
        return SerialError::NotFound;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        return SerialError::AccessDenied;
    case QSerialPort::WriteError:
        return SerialError::WriteFault;
    case QSerialPort::ReadError:
        return SerialError::ReadFault;
    case QSerialPort::UnsupportedOperationError:
        return SerialError::InvalidParameter;
    case QSerialPort::NotOpenError:
        return SerialError::NotOpen;
    case QSerialPort::ResourceError:
    case QSerialPort::TimeoutError:
    case QSerialPort::UnknownError:
        break;
    }
    return SerialError::DeviceFailure;
}

QSerialPort::Parity toQt(Parity parity) {
    switch (parity) {
    case Parity::None:
        break;
    case Parity::Odd:
        return QSerialPort::OddParity;
    case Parity::Even:
        return QSerialPort::EvenParity;
    case Parity::Mark:
        return QSerialPort::MarkParity;
    case Parity::Space:
        return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl toQt(FlowControl flow) {
    switch (flow) {
    case FlowControl::None:
        break;
    case FlowControl::XonXoff:
        return QSerialPort::SoftwareControl;
    case FlowControl::RtsCts:
        return QSerialPort::HardwareControl;
    }
    return QSerialPort::NoFlowControl;
}

constexpr std::array<std::pair<speed_t, int>, 31> kSpeeds{{
    {B50, 50},
    {B75, 75},
    {B110, 110},
    {B134, 134},
    {B150, 150},
    {B200, 200},
    {B300, 300},
    {B600, 600},
    {B1200, 1200},
    {B1800, 1800},
    {B2400, 2400},
    {B4800, 4800},
    {B9600, 9600},
    {B19200, 19200},
    {B38400, 38400},
    {B57600, 57600},
    {B115200, 115200},
    {B230400, 230400},
    {B460800, 460800},
    {B500000, 500000},
    {B576000, 576000},
    {B921600, 921600},
    {B1000000, 1000000},
    {B1152000, 1152000},
    {B1500000, 1500000},
    {B2000000, 2000000},
    {B2500000, 2500000},
    {B3000000, 3000000},
    {B3500000, 3500000},
    {B4000000, 4000000},
    {B0, 0},
}};

} // namespace

QtSerialPort::QtSerialPort() {
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { bytesArrived(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) {
                         // Only a failure of the open device itself lasts; errors of single
                         // calls are taken where the call is made.
                         if (error == QSerialPort::ResourceError && port_.isOpen()) failed_ = true;
                     });
}

QtSerialPort::~QtSerialPort() {
    close();
}

bool QtSerialPort::open(int comNumber) {
    close();
    if (comNumber < 1 || comNumber > kMaxComNumber) return setError(SerialError::NotFound);
    const std::string path = ComPortDevicePath(comNumber);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return setError(SerialError::NotFound);
    if (settings_.stopBits == StopBits::OneAndHalf) return setError(SerialError::InvalidParameter);
    std::string device = std::filesystem::canonical(path, ec).string();
    if (ec) device = path;
    if (!claim(device)) return setError(SerialError::AccessDenied);

    port_.setPortName(QString::fromStdString(path));
    applyToPort(settings_); // stored by QSerialPort until open applies them
    if (!port_.open(QIODevice::ReadWrite)) {
        release(device);
        return failWithPortError();
    }
    claimed_ = device;
    path_ = path;
    comNumber_ = comNumber;
    failed_ = false;
    {
        std::lock_guard lock(descriptorMutex_);
        descriptor_ = static_cast<int>(port_.handle());
    }
    haveCounters_ = false;
    takeLineErrors(); // counts from before this open are not ours
    return setError(SerialError::None);
}

void QtSerialPort::close() {
    {
        std::lock_guard lock(descriptorMutex_);
        descriptor_ = -1;
    }
    if (port_.isOpen()) port_.close();
    port_.clearError();
    if (!claimed_.empty()) release(claimed_);
    claimed_.clear();
    path_.clear();
    comNumber_ = 0;
    failed_ = false;
    setError(SerialError::None);
}

bool QtSerialPort::failWithPortError(SerialError unexplained) {
    const SerialError error = fromQt(port_.error());
    port_.clearError();
    return setError(error == SerialError::None ? unexplained : error);
}

bool QtSerialPort::applyToPort(const LineSettings& s) {
    QSerialPort::StopBits stop =
        s.stopBits == StopBits::Two ? QSerialPort::TwoStop : QSerialPort::OneStop;
    return port_.setBaudRate(s.baudRate) &&
           port_.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
           port_.setParity(toQt(s.parity)) && port_.setStopBits(stop) &&
           port_.setFlowControl(toQt(s.flowControl));
}

bool QtSerialPort::setLineSettings(const LineSettings& settings) {
    // This system's serial driver interface has no one-and-a-half stop bits.
    if (!IsValidLineSettings(settings) || settings.stopBits == StopBits::OneAndHalf)
        return setError(SerialError::InvalidParameter);
    if (!port_.isOpen()) {
        settings_ = settings;
        return setError(SerialError::None);
    }
    if (failed_) return setError(SerialError::DeviceFailure);
    if (!applyToPort(settings)) {
        // QSerialPort reads a setting back and refuses it silently when the driver did not
        // keep it.
        const bool result = failWithPortError(SerialError::InvalidParameter);
        applyToPort(settings_); // leave the line as it was
        port_.clearError();
        return result;
    }
    settings_ = settings;
    return setError(SerialError::None);
}

std::optional<LineSettings> QtSerialPort::lineSettings() {
    if (!port_.isOpen()) {
        setError(SerialError::None);
        return settings_;
    }
    termios tio{};
    if (::tcgetattr(static_cast<int>(port_.handle()), &tio) != 0) {
        setError(failed_ ? SerialError::DeviceFailure : SerialError::ReadFault);
        return std::nullopt;
    }
    LineSettings s;
    const speed_t speed = ::cfgetospeed(&tio);
    s.baudRate = port_.baudRate(); // a rate outside the table is set and kept by QSerialPort
    for (const auto& [code, rate] : kSpeeds)
        if (code == speed) s.baudRate = rate;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    if (!(tio.c_cflag & PARENB))
        s.parity = Parity::None;
    else if (tio.c_cflag & CMSPAR)
        s.parity = (tio.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
    else
        s.parity = (tio.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    s.stopBits = (tio.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
    if (tio.c_cflag & CRTSCTS)
        s.flowControl = FlowControl::RtsCts;
    else if (tio.c_iflag & (IXON | IXOFF))
        s.flowControl = FlowControl::XonXoff;
    else
        s.flowControl = FlowControl::None;
    setError(SerialError::None);
    return s;
}

bool QtSerialPort::setBufferSizes(int inputBytes, int outputBytes) {
    if (inputBytes <= 0 || outputBytes <= 0) return setError(SerialError::InvalidParameter);
    // Kept as the smallest sizes asked for. QSerialPort's own buffers stay unlimited: a limit
    // would make it stop reading and the driver drop bytes whenever the window thread is slow.
    inputBufferSize_ = inputBytes;
    outputBufferSize_ = outputBytes;
    return setError(port_.isOpen() && failed_ ? SerialError::DeviceFailure : SerialError::None);
}

int QtSerialPort::inputQueue() {
    if (!port_.isOpen()) {
        setError(SerialError::NotOpen);
        return -1;
    }
    // Only what read() can deliver now: counting bytes still in the driver would make a
    // "read while bytes wait" loop spin, as they reach the buffer only between events.
    const auto available = static_cast<int>(port_.bytesAvailable());
    if (available == 0 && failed_) {
        setError(SerialError::DeviceFailure);
        return -1;
    }
    setError(SerialError::None);
    return available;
}

int QtSerialPort::outputQueue() {
    if (!usableForWriting()) return -1;
    int driver = 0;
    if (::ioctl(static_cast<int>(port_.handle()), TIOCOUTQ, &driver) != 0) driver = 0;
    setError(SerialError::None);
    return static_cast<int>(port_.bytesToWrite()) + driver;
}

int QtSerialPort::read(char* buffer, int maxBytes) {
    if (!port_.isOpen()) {
        setError(SerialError::NotOpen);
        return -1;
    }
    // Bytes received before a failure are still delivered.
    if (failed_ && port_.bytesAvailable() == 0) {
        setError(SerialError::DeviceFailure);
        return -1;
    }
    if (maxBytes <= 0) {
        setError(SerialError::None);
        return 0;
    }
    const qint64 n = port_.read(buffer, maxBytes);
    if (n < 0) {
        failWithPortError();
        return -1;
    }
    setError(SerialError::None);
    return static_cast<int>(n);
}

bool QtSerialPort::usableForWriting() {
    if (!port_.isOpen()) return setError(SerialError::NotOpen);
    if (failed_) return setError(SerialError::DeviceFailure);
    return true;
}

int QtSerialPort::write(const char* data, int count) {
    if (!usableForWriting()) return -1;
    if (count <= 0) {
        setError(SerialError::None);
        return 0;
    }
    const qint64 n = port_.write(data, count);
    if (n < 0) {
        failWithPortError();
        return -1;
    }
    port_.flush(); // to the driver now, not at the next event
    setError(SerialError::None);
    return static_cast<int>(n);
}

bool QtSerialPort::purge(bool input, bool output) {
    if (!usableForWriting()) return false;
    QSerialPort::Directions directions;
    if (input) directions |= QSerialPort::Input;
    if (output) directions |= QSerialPort::Output;
    if (directions && !port_.clear(directions)) return failWithPortError();
    return setError(SerialError::None);
}

std::optional<ModemLines> QtSerialPort::modemLines() {
    // Straight from the driver under our own lock: QSerialPort is not to be used off its
    // thread, and this runs on the remote-trigger poll's thread as well.
    std::lock_guard lock(descriptorMutex_);
    if (descriptor_ < 0) return std::nullopt;
    int status = 0;
    if (::ioctl(descriptor_, TIOCMGET, &status) != 0) return std::nullopt;
    ModemLines lines;
    lines.cts = status & TIOCM_CTS;
    lines.dsr = status & TIOCM_DSR;
    lines.ri = status & TIOCM_RNG;
    lines.dcd = status & TIOCM_CAR;
    return lines;
}

bool QtSerialPort::setDtr(bool on) {
    if (!usableForWriting()) return false;
    if (!port_.setDataTerminalReady(on)) return failWithPortError(SerialError::InvalidParameter);
    return setError(SerialError::None);
}

bool QtSerialPort::setRts(bool on) {
    if (!usableForWriting()) return false;
    if (!port_.setRequestToSend(on)) return failWithPortError(SerialError::InvalidParameter);
    return setError(SerialError::None);
}

unsigned QtSerialPort::takeLineErrors() {
    if (!port_.isOpen()) return 0;
    serial_icounter_struct counters{};
    // Drivers without counters (pseudo-terminals, some adapters) report nothing.
    if (::ioctl(static_cast<int>(port_.handle()), TIOCGICOUNT, &counters) != 0) return 0;
    const int overruns = counters.overrun + counters.buf_overrun;
    unsigned flags = 0;
    if (haveCounters_) {
        if (overruns != overruns_) flags |= LineOverrun;
        if (counters.parity != parityErrors_) flags |= LineParity;
        if (counters.frame != framingErrors_) flags |= LineFraming;
        if (counters.brk != breaks_) flags |= LineBreak;
    }
    haveCounters_ = true;
    overruns_ = overruns;
    parityErrors_ = counters.parity;
    framingErrors_ = counters.frame;
    breaks_ = counters.brk;
    return flags;
}

void QtSerialPort::bytesArrived() {
    // QSerialPort does not signal again while a readyRead slot runs, so a handler that waits
    // dispatching events would miss what arrives meanwhile. The handler therefore runs from a
    // queued call, outside the signal; arrivals during it mark it for one more round.
    if (announcing()) {
        announceArrival();
        return;
    }
    if (announcePosted_) return;
    announcePosted_ = true;
    QMetaObject::invokeMethod(
        &port_,
        [this] {
            announcePosted_ = false;
            if (port_.isOpen()) announceArrival();
        },
        Qt::QueuedConnection);
}

} // namespace platform::qt
