#include "platform/fake/fakeservices.h"
#include "platform/qt/qtservices.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using platform::LineSettings;
using platform::ModemLines;
using platform::SerialError;

std::string readAll(platform::SerialPort& port) {
    std::string bytes;
    char buffer[64];
    while (port.inputQueue() > 0) {
        const int n = port.read(buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// ---- the fake port that the acquisition tests drive ----

TEST(FakeSerialPort, BytesFlowBothWaysAndAnnounceTheirArrival) {
    platform::fake::FakeServices fake;
    auto& device = fake.serialDevice(3);
    auto port = fake.createSerialPort();
    int arrivals = 0;
    port->setArrivalHandler([&] { ++arrivals; });

    device.push("lost"); // nobody listens on a closed port
    ASSERT_TRUE(port->open(3));
    EXPECT_EQ(port->portNumber(), 3);
    EXPECT_EQ(port->inputQueue(), 0);

    device.push("1 003 12.5\r");
    EXPECT_EQ(arrivals, 1);
    char first = 0;
    EXPECT_EQ(port->read(&first, 1), 1);
    EXPECT_EQ(first, '1');
    EXPECT_EQ(port->inputQueue(), 10);
    EXPECT_EQ(readAll(*port), " 003 12.5\r");

    EXPECT_EQ(port->write("A\r"), 2);
    EXPECT_EQ(port->write(std::string("\x02\x40\x03", 3)), 3);
    EXPECT_EQ(device.takeWritten(), std::string("A\r\x02\x40\x03", 5));
    EXPECT_EQ(device.takeWritten(), "");

    device.push("xy");
    EXPECT_TRUE(port->purge(true, false));
    EXPECT_EQ(port->inputQueue(), 0);
    device.setOutputQueue(7);
    EXPECT_EQ(port->outputQueue(), 7);
    EXPECT_TRUE(port->purge(false, true));
    EXPECT_EQ(port->outputQueue(), 0);

    port->close();
    EXPECT_EQ(port->portNumber(), 0);
    EXPECT_EQ(port->read(&first, 1), -1);
    EXPECT_EQ(port->lastError(), SerialError::NotOpen);
    EXPECT_EQ(port->write("x"), -1);
    EXPECT_EQ(device.written(), "");
}

TEST(FakeSerialPort, OpenIsExclusiveAndMissingPortsAreNotFound) {
    platform::fake::FakeServices fake;
    fake.serialDevice(4);
    auto first = fake.createSerialPort();
    auto second = fake.createSerialPort();
    ASSERT_TRUE(first->open(4));
    EXPECT_FALSE(second->open(4));
    EXPECT_EQ(second->lastError(), SerialError::AccessDenied);
    EXPECT_FALSE(second->isOpen());
    first.reset(); // closing frees the device
    EXPECT_TRUE(second->open(4));

    EXPECT_FALSE(second->open(9));  // nothing connected there
    EXPECT_FALSE(second->isOpen()); // the failed open closed COM 4 first
    EXPECT_EQ(second->lastError(), SerialError::NotFound);
    EXPECT_EQ(second->errorText(), "Port not found");
}

TEST(FakeSerialPort, ArrivalHandlerIsNotReenteredAndMayDestroyThePort) {
    platform::fake::FakeServices fake;
    auto& device = fake.serialDevice(1);
    auto port = fake.createSerialPort();
    ASSERT_TRUE(port->open(1));
    int depth = 0, maxDepth = 0, calls = 0;
    std::string received;
    port->setArrivalHandler([&] {
        ++calls;
        maxDepth = std::max(maxDepth, ++depth);
        received += readAll(*port);
        if (calls == 1) device.push("B"); // arrives while the handler still runs (a nested wait)
        --depth;
    });
    device.push("A");
    EXPECT_EQ(calls, 2); // once more for what came meanwhile, after the first returned
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(received, "AB");

    port->setArrivalHandler([&] { port.reset(); });
    device.push("C");
    EXPECT_EQ(port, nullptr);
    EXPECT_FALSE(device.isOpen());
}

TEST(FakeSerialPort, ModemLinesDtrRtsAndLineSettings) {
    platform::fake::FakeServices fake;
    auto& device = fake.serialDevice(2);
    auto port = fake.createSerialPort();
    EXPECT_EQ(port->modemLines(), std::nullopt); // closed

    LineSettings text{19200, 8, platform::Parity::None, platform::StopBits::One,
                      platform::FlowControl::None};
    ASSERT_TRUE(port->setLineSettings(text)); // kept for the open
    ASSERT_TRUE(port->setBufferSizes(1024, 512));
    ASSERT_TRUE(port->open(2));
    EXPECT_EQ(device.lineSettings(), text);
    EXPECT_EQ(device.inputBufferSize(), 1024);
    EXPECT_EQ(device.outputBufferSize(), 512);

    device.setModemLines({.cts = false, .dsr = true, .ri = true, .dcd = false});
    EXPECT_EQ(port->modemLines(), (ModemLines{false, true, true, false}));
    device.setModemLinesReadable(false);
    EXPECT_EQ(port->modemLines(), std::nullopt);

    EXPECT_TRUE(port->setDtr(true));
    EXPECT_TRUE(port->setRts(true));
    EXPECT_TRUE(device.dtr() && device.rts());

    device.replaceBaudRate(9600); // the driver quietly keeps its own rate
    LineSettings byteProtocol = text;
    byteProtocol.baudRate = 2400;
    EXPECT_TRUE(port->setLineSettings(byteProtocol));
    EXPECT_EQ(port->lineSettings()->baudRate, 9600);

    LineSettings nineBits = text;
    nineBits.dataBits = 9;
    EXPECT_FALSE(port->setLineSettings(nineBits));
    EXPECT_EQ(port->lastError(), SerialError::InvalidParameter);
}

TEST(FakeSerialPort, InjectedFailures) {
    platform::fake::FakeServices fake;
    auto& device = fake.serialDevice(7);
    auto port = fake.createSerialPort();

    device.failOpen(SerialError::AccessDenied);
    EXPECT_FALSE(port->open(7));
    EXPECT_EQ(port->lastError(), SerialError::AccessDenied);
    device.failOpen(SerialError::None);
    ASSERT_TRUE(port->open(7));

    device.failWrites(SerialError::WriteFault);
    EXPECT_EQ(port->write("s\r"), -1);
    EXPECT_EQ(port->lastError(), SerialError::WriteFault);
    EXPECT_EQ(device.written(), "");
    EXPECT_EQ(port->inputQueue(), 0); // the next call that succeeds says so
    EXPECT_EQ(port->lastError(), SerialError::None);
    device.failWrites(SerialError::None);
    EXPECT_EQ(port->write("s\r"), 2);

    device.push("12");
    device.injectOverrun();
    EXPECT_EQ(port->takeLineErrors(), platform::LineOverrun);
    EXPECT_EQ(port->takeLineErrors(), 0u); // taken once
    EXPECT_EQ(readAll(*port), "12");       // what did arrive is still there

    device.setPresent(false); // unplugged while open
    EXPECT_EQ(port->inputQueue(), -1);
    EXPECT_EQ(port->lastError(), SerialError::DeviceFailure);
    EXPECT_EQ(port->write("A\r"), -1);
    port->close();
    EXPECT_FALSE(port->open(7));
    EXPECT_EQ(port->errorText(), "Port not found");
}

// ---- COM numbers to device paths ----

TEST(ComPortDevicePath, ResolverFirstThenUsbThenOnboard) {
    platform::SetComPortResolver(
        [](int n) { return n == 5 ? std::string("/dev/pts/77") : std::string(); });
    EXPECT_EQ(platform::ComPortDevicePath(5), "/dev/pts/77");
    for (int n : {1, 12}) {
        const std::string usb = "/dev/ttyUSB" + std::to_string(n - 1);
        const std::string expected =
            std::filesystem::exists(usb) ? usb : "/dev/ttyS" + std::to_string(n - 1);
        EXPECT_EQ(platform::ComPortDevicePath(n), expected) << "COM" << n;
    }
    platform::SetComPortResolver(nullptr);
    EXPECT_NE(platform::ComPortDevicePath(5), "/dev/pts/77");
}

// ---- the Qt port against a pseudo-terminal ----

class QtSerialPortOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        slavePath_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        platform::SetComPortResolver([this](int n) {
            if (n == 5) return slavePath_;
            if (n == 6) return std::string("/nonexistent/ttyKIV");
            return std::string();
        });
    }
    void TearDown() override {
        platform::SetComPortResolver(nullptr);
        ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }

    void sendFromDevice(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string receiveOnDevice(std::size_t count) {
        std::string bytes;
        platformtest::dispatchUntil(services_, [&] {
            char buffer[64];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
            return bytes.size() >= count;
        });
        return bytes;
    }

    platform::qt::QtServices services_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

TEST_F(QtSerialPortOnPty, ReadsWritesAndAnnouncesArrivals) {
    auto port = services_.createSerialPort();
    int arrivals = 0;
    port->setArrivalHandler([&] { ++arrivals; });
    ASSERT_TRUE(port->open(5)) << port->errorText();
    EXPECT_EQ(port->devicePath(), slavePath_);
    EXPECT_EQ(port->portNumber(), 5);

    const std::string frame = "1 003 12.5 -3.25\r";
    sendFromDevice(frame);
    ASSERT_TRUE(platformtest::dispatchUntil(services_, [&] { return arrivals > 0; }));
    ASSERT_TRUE(platformtest::dispatchUntil(
        services_, [&] { return port->inputQueue() >= static_cast<int>(frame.size()); }));
    EXPECT_EQ(readAll(*port), frame);
    EXPECT_EQ(port->lastError(), SerialError::None);

    const std::string command("\x02\x40\x03", 3);
    EXPECT_EQ(port->write(command), 3);
    EXPECT_EQ(receiveOnDevice(3), command);
    ASSERT_TRUE(platformtest::dispatchUntil(services_, [&] { return port->outputQueue() == 0; }));

    sendFromDevice("stale");
    ASSERT_TRUE(platformtest::dispatchUntil(services_, [&] { return port->inputQueue() == 5; }));
    EXPECT_TRUE(port->purge(true, true));
    EXPECT_EQ(port->inputQueue(), 0);

    port->close();
    EXPECT_EQ(port->read(nullptr, 1), -1);
    EXPECT_EQ(port->lastError(), SerialError::NotOpen);
}

TEST_F(QtSerialPortOnPty, HandlerThatWaitsGetsOneMoreRoundForWhatArrivedMeanwhile) {
    auto port = services_.createSerialPort();
    ASSERT_TRUE(port->open(5)) << port->errorText();
    int calls = 0, depth = 0, maxDepth = 0;
    std::string received;
    port->setArrivalHandler([&] {
        ++calls;
        maxDepth = std::max(maxDepth, ++depth);
        received += readAll(*port);
        if (calls == 1) {
            // A wait that dispatches events, as the sensors' settle waits do: the next bytes
            // arrive during it and stay unread.
            sendFromDevice("B");
            platformtest::dispatchUntil(services_, [&] { return port->inputQueue() > 0; });
        }
        --depth;
    });
    sendFromDevice("A");
    ASSERT_TRUE(platformtest::dispatchUntil(services_, [&] { return received == "AB"; }))
        << received;
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(QtSerialPortOnPty, ADeviceThatGoesAwayFailsAfterItsLastBytesAreRead) {
    auto port = services_.createSerialPort();
    ASSERT_TRUE(port->open(5)) << port->errorText();
    sendFromDevice("last\r");
    ASSERT_TRUE(platformtest::dispatchUntil(services_, [&] { return port->inputQueue() == 5; }));
    ::close(master_); // the far end hangs up, as an unplugged adapter does
    master_ = -1;
    ASSERT_TRUE(platformtest::dispatchUntil(services_, [&] { return port->write("x") < 0; }));
    EXPECT_EQ(port->lastError(), SerialError::DeviceFailure);
    EXPECT_EQ(readAll(*port), "last\r"); // what came before is not lost
    EXPECT_EQ(port->inputQueue(), -1);
    EXPECT_EQ(port->lastError(), SerialError::DeviceFailure);
}

TEST_F(QtSerialPortOnPty, LineSettingsAreAppliedAndReadBack) {
    auto port = services_.createSerialPort();
    LineSettings byteProtocol{2400, 8, platform::Parity::None, platform::StopBits::One,
                              platform::FlowControl::None};
    ASSERT_TRUE(port->setLineSettings(byteProtocol));
    ASSERT_TRUE(port->open(5)) << port->errorText();
    EXPECT_EQ(port->lineSettings(), byteProtocol);

    // A pseudo-terminal keeps 8 data bits without parity, so only rate, stop bits and flow
    // control can change here.
    const LineSettings other{19200, 8, platform::Parity::None, platform::StopBits::Two,
                             platform::FlowControl::XonXoff};
    ASSERT_TRUE(port->setLineSettings(other)) << port->errorText();
    EXPECT_EQ(port->lineSettings(), other);

    LineSettings oneAndHalf = other;
    oneAndHalf.stopBits = platform::StopBits::OneAndHalf;
    EXPECT_FALSE(port->setLineSettings(oneAndHalf));
    EXPECT_EQ(port->lastError(), SerialError::InvalidParameter);
    EXPECT_EQ(port->lineSettings(), other); // the line is left as it was
}

TEST_F(QtSerialPortOnPty, MissingDevicesAndSecondOpensFail) {
    auto port = services_.createSerialPort();
    for (int com : {6, 0, 256}) {
        EXPECT_FALSE(port->open(com)) << "COM" << com;
        EXPECT_EQ(port->errorText(), "Port not found") << "COM" << com;
        EXPECT_FALSE(port->isOpen());
    }

    ASSERT_TRUE(port->open(5)) << port->errorText();
    auto second = services_.createSerialPort();
    EXPECT_FALSE(second->open(5));
    EXPECT_EQ(second->lastError(), SerialError::AccessDenied);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->write("x"), 1); // the first stays usable
    port->close();
    EXPECT_TRUE(second->open(5)) << second->errorText();
}

} // namespace
