#include "acquisition/rs232messsensor.h"
#include "platform/fake/fakeservices.h"
#include "settings/reginifile.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

namespace {

class SerialLine : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&fake); }
    void TearDown() override { platform::install(nullptr); }
    platform::fake::FakeServices fake;
};

TEST_F(SerialLine, OpenSettingsSendAndErrors) {
    platform::fake::FakeSerialDevice& device = fake.serialDevice(3);
    t_rs232 port;
    port.line = {19200, 8, 0, 0};
    port.OnSetup = [](t_rs232&, platform::LineSettings& s) {
        s.flowControl = platform::FlowControl::XonXoff;
    };
    ASSERT_TRUE(port.OpenPort(3));
    EXPECT_EQ(port.portNumber, 3);
    EXPECT_EQ(device.lineSettings().baudRate, 19200);
    EXPECT_EQ(device.lineSettings().flowControl, platform::FlowControl::XonXoff);
    EXPECT_EQ(device.inputBufferSize(), 1024);

    port.sendPause = 100;
    EXPECT_EQ(port.Send("d\r"), 2);
    EXPECT_EQ(device.takeWritten(), "d\r");
    EXPECT_EQ(fake.totalWaitedMs(), 100); // the pause dispatches instead of sleeping
    device.push("abc");
    EXPECT_EQ(port.QueueCount(t_rs232::QueueKind::Input), 3);
    char buffer[8];
    EXPECT_EQ(port.Read(buffer, 8), 3);

    EXPECT_TRUE(port.SetLineSettings(2400, 8, 0, 0));
    EXPECT_EQ(device.lineSettings().baudRate, 2400);

    // Another owner of the port: the open fails with an initialising error.
    t_rs232 second;
    EXPECT_FALSE(second.OpenPort(3));
    EXPECT_EQ(second.errorText, "COM 3 - Port initializing error.");
    EXPECT_EQ(second.portNumber, 0);

    t_rs232 missing;
    EXPECT_FALSE(missing.OpenPort(12));
    EXPECT_EQ(missing.ErrorDescription(), "Port not found");
    EXPECT_EQ(missing.errorText, "COM 12 - Port initializing error.");
    missing.lastError = 29;
    EXPECT_EQ(missing.ErrorDescription(), "Error code 29");

    port.ClosePort();
    EXPECT_EQ(port.Send("x"), 0); // closed: nothing written
    EXPECT_EQ(device.takeWritten(), "");

    t_rs232 refused;
    fake.serialDevice(4).failWrites(platform::SerialError::WriteFault);
    ASSERT_TRUE(refused.OpenPort(4));
    refused.Send("x");
    EXPECT_EQ(refused.errorText, "COM 4 - Error 29 - 0");
}

TEST_F(SerialLine, ProceduralOperationsCheckTheSettingsTheyGet) {
    fake.serialDevice(2);
    int error = 0;
    EXPECT_EQ(PortOpen(0, error), nullptr);
    EXPECT_EQ(error, -1);
    PortHandle handle = PortOpen(2, error);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(PortConfigure(handle.get(), error, 9600, 0, 0x82, 0, 0, 8));
    EXPECT_EQ(error, 0);
    fake.serialDevice(2).replaceBaudRate(4800);
    EXPECT_FALSE(PortConfigure(handle.get(), error, 9600, 0, 0x82, 0, 0, 8));
    EXPECT_EQ(error, -2);
    EXPECT_EQ(PortWrite(handle.get(), error, "C"), 1);
    fake.serialDevice(2).setOutputQueue(5);
    EXPECT_EQ(PortWrite(handle.get(), error, "C", true), -2);
    EXPECT_TRUE(PortClose(handle, error));
    EXPECT_EQ(handle, nullptr);
}

TEST_F(SerialLine, SensorSettingsAndTiming) {
    t_rs232_messsensor sensor("Test", false, 2);
    const struct {
        int value;
        std::uint32_t timeout;
    } timings[] = {{5, 1000}, {2500, 1000}, {10, 10}, {2000, 2000}};
    for (const auto& t : timings) {
        sensor.SetTiming(t_rs232_messsensor::TimingKind::Timeout, t.value);
        EXPECT_EQ(sensor.timeout, t.timeout) << t.value;
    }

    TestFolder folder;
    const std::string ini = folder.File("kiv.INI");
    const struct {
        const char* list;
        double first, second;
    } spans[] = {
        {"1.5,2.5", 1.5, 2.5},
        {"3", 1.5, 2.5},     // too few: nothing taken
        {"3,4,5", 1.5, 2.5}, // too many: nothing taken
        {"150,4", 1.5, 4.0}, // out of range: that channel unchanged
    };
    for (const auto& s : spans) {
        WriteBytes(ini, std::string("[S]\r\nSpannweiten=") + s.list + "\r\nRS232-Parameter=25\r\n");
        sensor.LoadSettings(StoreKind::IniFile, ini, "S");
        EXPECT_EQ(sensor.Channel(1)->SpanLimit(), s.first) << s.list;
        EXPECT_EQ(sensor.Channel(2)->SpanLimit(), s.second) << s.list;
    }
    EXPECT_EQ(sensor.configuredPort, 20); // clamped to 0 … 20

    fake.serialDevice(7);
    sensor.Clock().SetRunning(true);
    EXPECT_TRUE(sensor.OpenWithSettings(7, 9600, 8, 0, 0));
    EXPECT_TRUE(sensor.Clock().Running());
    EXPECT_EQ(sensor.PortNumber(t_messsensor::PortSource::InUse), 7);
    sensor.SaveSettings(StoreKind::IniFile, ini, "S");
    EXPECT_NE(ReadBytes(ini).find("RS232-Parameter=7"), std::string::npos);
    EXPECT_NE(ReadBytes(ini).find("Spannweiten=1.5,4.0"), std::string::npos) << ReadBytes(ini);
    EXPECT_FALSE(sensor.OpenWithSettings(9, 9600, 8, 0, 0)); // no such port
    EXPECT_EQ(sensor.PortNumber(t_messsensor::PortSource::InUse), 0);
}

} // namespace
