#include "acquisition/taylorhobson.h"
#include "platform/fake/fakeservices.h"
#include "settings/reginifile.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using StateCode = t_messsensor::StateCode;

constexpr double kMrad = 206.26480624709635;
const std::string kStartCommands = "\x13\x11"
                                   "CC";

class TaylorHobson : public ::testing::Test {
protected:
    void SetUp() override {
        platform::install(&fake);
        fake.fakeClock().set(5000);
    }
    void TearDown() override { platform::install(nullptr); }

    // Opens `sensor` on COM 3 and records its events.
    void OpenOnCom3(t_ms_taylorhobson& sensor) {
        device(); // connected before the port looks for it
        sensor.OnData = [this](t_messsensor&, int kind, bool first) {
            data.push_back({kind, first});
        };
        sensor.OnStatus = [this](t_messsensor&, int code) { status.push_back(code); };
        ASSERT_EQ(sensor.Open(3), 0);
        device().takeWritten();
    }
    platform::fake::FakeSerialDevice& device() { return fake.serialDevice(3); }

    platform::fake::FakeServices fake;
    struct Data {
        int kind;
        bool first;
    };
    std::vector<Data> data;
    std::vector<int> status;
};

TEST_F(TaylorHobson, ParseLineReadsFieldsFromTheEnd) {
    const double keep = NAN;         // the channel keeps its earlier value
    const double invalid = INFINITY; // the channel is marked invalid (out of range)
    const struct {
        const char* line;
        int result;
        double x, y;
    } cases[] = {
        {"SX1.0000Y-0.500\r", 0, kMrad, -0.5 * kMrad},
        {"sX1.0000Y-0.500\r", 0, kMrad, -0.5 * kMrad},
        {"AX1.0000Y-0.500\r", 0, 1.0, -0.5},
        {"Aa12.500B-3.000\r", 0, 12.5, -3.0},
        {"Ad12.500y-3.000\r", 0, 12.5, -3.0},
        {"  \tAX1.0000Y2.0000\r \t", 0, 1.0, 2.0}, // blanks and tabs around the line
        {"\nSX1.0000\r", 0, kMrad, keep},          // line feed of a CR LF line end
        {"SX399.00\r", 0, 399.0 * kMrad, keep},    // the range applies to the displayed number
        {"AX-400.0Y400.00\r", 0, -400.0, 400.0},
        {"AX450.00Y-0.500\r", 0, invalid, -0.5},
        {"AX-400.1Y1.0000\r", 0, invalid, 1.0},
        {"AX $$$.$Y-$.$$$\r", 0, invalid, invalid},
        {"AX0.0000Y1.0000\r", 0, keep, 1.0},
        {"AQ1.0000Y2.0000\r", 0, keep, 2.0}, // no channel for Q
        {"AXabcdefY2.0000\r", 0, keep, 2.0}, // neither a number nor an over-range marker
        {"AX0.0000Y0.0000\r", -1, keep, keep},
        {"X1.0000\r", -1, keep, keep},           // seven characters: too short
        {"AX1.0000", -1, keep, keep},            // no carriage return
        {"AX1.0000Y2.0000\r\r", -1, keep, keep}, // an empty field after the first CR
        {"", -1, keep, keep},
        {"\r", -1, keep, keep},
    };
    for (const auto& c : cases) {
        t_wek_taylorhobson sensor(t_ms_taylorhobson::DA400, 1, false);
        sensor.Channel(1)->Put(false, 7.0);
        sensor.Channel(2)->Put(false, 8.0);
        EXPECT_EQ(sensor.ParseLine(c.line), c.result) << c.line;
        const double expected[] = {c.x, c.y};
        const double before[] = {7.0, 8.0};
        for (int i = 1; i <= 2; ++i) {
            const t_sensordaten& channel = *sensor.Channel(i);
            const double want = expected[i - 1];
            if (std::isinf(want)) {
                EXPECT_TRUE(channel.Invalid()) << c.line << " channel " << i;
                EXPECT_FALSE(channel.GetState(t_sensordaten::HasValue))
                    << c.line << " channel " << i;
            } else {
                EXPECT_FALSE(channel.Invalid()) << c.line << " channel " << i;
                // The channels keep three decimals.
                EXPECT_NEAR(channel.Mean(), std::isnan(want) ? before[i - 1] : want, 5e-4)
                    << c.line << " channel " << i;
            }
        }
    }
}

TEST_F(TaylorHobson, ConstructionAndSettings) {
    t_wek_taylorhobson sensor(t_ms_taylorhobson::DA400, 5, false);
    EXPECT_EQ(sensor.Name(), "DA 400");
    ASSERT_EQ(sensor.ChannelCount(), 2);
    EXPECT_EQ(sensor.Channel(1)->name, "DA 400 - Ch.X");
    EXPECT_EQ(sensor.Channel(2)->name, "DA 400 - Ch.Y");
    EXPECT_EQ(sensor.Channel(2)->Depth(), 5);
    EXPECT_EQ(sensor.timeout, 2000u);
    EXPECT_EQ(sensor.Clock().Interval(), 200);
    EXPECT_FALSE(sensor.hasPort);
    EXPECT_FALSE(sensor.GetState(StateCode::Running));
    EXPECT_FALSE(sensor.GetState(StateCode::PortOpen));

    TestFolder folder;
    const std::string file = folder.File("kiv.ini");
    const std::string section = "Hardware\\TH-DA400";
    sensor.Channel(1)->SetParameter(t_sensordaten::ParameterKind::SpanLimit, 2.5);
    sensor.Channel(2)->SetParameter(t_sensordaten::ParameterKind::SpanLimit, 4.0);
    sensor.SaveSettings(StoreKind::IniFile, file, section); // port closed: nothing written
    EXPECT_EQ(t_reginifile(StoreKind::IniFile, section, file).ReadText("Spannweiten", "<none>"),
              "<none>");
    device();
    ASSERT_EQ(sensor.Open(3), 0);
    sensor.SaveSettings(StoreKind::IniFile, file, section);
    EXPECT_EQ(t_reginifile(StoreKind::IniFile, section, file).ReadText("Spannweiten", "<none>"),
              "2.5,4.0");

    t_reginifile(StoreKind::IniFile, section, file).WriteBool("Hardware-Simulation", true);
    t_ms_taylorhobson other;
    other.LoadSettings(StoreKind::IniFile, file, section);
    EXPECT_TRUE(other.simulation);
    EXPECT_EQ(other.Channel(1)->SpanLimit(), 0.0); // the limits are not read back
}

TEST_F(TaylorHobson, OpenConfiguresTheLineAndStartsTheOutput) {
    platform::fake::FakeSerialDevice& com3 = device();
    t_wek_taylorhobson sensor(t_ms_taylorhobson::DA400, 1, false);
    ASSERT_EQ(sensor.Open(3), 0);
    // The pause of the restart inside Open, then XON and continuous output.
    EXPECT_EQ(com3.takeWritten(), "\x13" + kStartCommands);
    const platform::LineSettings& line = com3.lineSettings();
    EXPECT_EQ(line.baudRate, 9600);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.parity, platform::Parity::None);
    EXPECT_EQ(line.stopBits, platform::StopBits::One);
    EXPECT_EQ(line.flowControl, platform::FlowControl::None);
    EXPECT_EQ(sensor.PortNumber(t_messsensor::PortSource::InUse), 3);
    EXPECT_EQ(sensor.PortNumber(1), 0);
    EXPECT_TRUE(sensor.GetState(StateCode::Running));
    EXPECT_TRUE(sensor.GetState(StateCode::Enabled));
    EXPECT_TRUE(sensor.GetState(StateCode::PortOpen));

    sensor.SetState(StateCode::Running, false);
    EXPECT_EQ(com3.takeWritten(), "\x13");
    EXPECT_FALSE(sensor.GetState(StateCode::Running));
    EXPECT_TRUE(sensor.GetState(StateCode::PortOpen));
    sensor.SetState(StateCode::Running, true);
    EXPECT_EQ(com3.takeWritten(), "\x13" + kStartCommands);
    sensor.SetState(StateCode::Running, true); // running already: nothing sent again
    EXPECT_EQ(com3.takeWritten(), "");

    // Opening again on a port that is gone closes the old one and leaves the sensor closed.
    EXPECT_EQ(sensor.Open(9), -1);
    EXPECT_FALSE(com3.isOpen());
    EXPECT_EQ(sensor.PortNumber(t_messsensor::PortSource::InUse), 0);
    EXPECT_FALSE(sensor.GetState(StateCode::Running));
}

TEST_F(TaylorHobson, OpenFailures) {
    const struct {
        const char* what;
        int port;
        platform::SerialError openFailure;
        int replacedBaud;
        int error;
    } cases[] = {
        {"no port", 0, platform::SerialError::None, 0, -1},
        {"port held elsewhere", 3, platform::SerialError::AccessDenied, 0, 5},
        {"driver keeps another baud rate", 3, platform::SerialError::None, 4800, -2},
    };
    for (const auto& c : cases) {
        platform::fake::FakeSerialDevice& com3 = device();
        com3.failOpen(c.openFailure);
        com3.replaceBaudRate(c.replacedBaud);
        t_wek_taylorhobson sensor(t_ms_taylorhobson::DA400, 1, false);
        EXPECT_EQ(sensor.Open(c.port), -1) << c.what;
        if (c.port > 0) {
            EXPECT_EQ(sensor.lastPortError, c.error) << c.what;
        }
        EXPECT_FALSE(com3.isOpen()) << c.what; // a port that failed is not kept locked
        EXPECT_EQ(sensor.PortNumber(t_messsensor::PortSource::InUse), 0) << c.what;
        EXPECT_FALSE(sensor.GetState(StateCode::Running)) << c.what;
        EXPECT_FALSE(sensor.GetState(StateCode::PortOpen)) << c.what;
        EXPECT_EQ(sensor.Start(), -1) << c.what;
        EXPECT_TRUE(sensor.Channel(1)->Invalid()) << c.what;
        com3.failOpen(platform::SerialError::None);
        com3.replaceBaudRate(0);
    }
}

TEST_F(TaylorHobson, FeedJoinsPiecesAndDropsOverlongLines) {
    t_wek_taylorhobson sensor(t_ms_taylorhobson::DA400, 1, false);
    OpenOnCom3(sensor);
    // Pieces as the port delivers them: the line is taken the moment its CR arrives.
    device().push("AX5.00");
    EXPECT_TRUE(data.empty());
    device().push("00Y-2.000\rAX6.0");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_TRUE(data[0].first);
    EXPECT_EQ(sensor.Channel(1)->Mean(), 5.0);
    EXPECT_EQ(sensor.Channel(2)->Mean(), -2.0);
    EXPECT_EQ(sensor.LineBuffer(), "AX6.0");
    device().push("000Y-3.000\r");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_FALSE(data[1].first);
    EXPECT_EQ(sensor.Channel(1)->Mean(), 6.0);

    // A line without usable fields is no reading.
    device().push("AX0.0000Y0.0000\r");
    EXPECT_EQ(data.size(), 2u);

    // 100 characters are kept waiting for the CR, the 101st drops them.
    const std::string junk(100, '1');
    for (char c : junk)
        sensor.Feed(c);
    EXPECT_EQ(sensor.LineBuffer(), junk);
    sensor.Feed('1');
    EXPECT_EQ(sensor.LineBuffer(), "");
    for (char c : std::string("AX7.0000\r"))
        sensor.Feed(c);
    EXPECT_EQ(data.size(), 3u);
    EXPECT_EQ(sensor.Channel(1)->Mean(), 7.0);
}

TEST_F(TaylorHobson, SilenceTimesOutAndARestartReportsLostReadings) {
    t_wek_taylorhobson sensor(t_ms_taylorhobson::DA400, 1, false);
    OpenOnCom3(sensor);
    device().push("AX5.0000Y-2.000\r");
    ASSERT_EQ(data.size(), 1u);
    fake.advance(1900);
    EXPECT_TRUE(status.empty());
    EXPECT_TRUE(sensor.GetState(StateCode::HasReadings));
    fake.advance(400);
    EXPECT_EQ(status, std::vector<int>{t_messsensor::ReadingsLost});
    EXPECT_FALSE(sensor.GetState(StateCode::HasValues)); // the channels were cleared
    fake.advance(5000);
    EXPECT_EQ(status, std::vector<int>{t_messsensor::ReadingsLost}); // once per silence

    device().push("AX5.0000Y-2.000\r");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_TRUE(data[1].first); // data flows again
    status.clear();
    sensor.SetState(StateCode::Running, false);
    EXPECT_TRUE(status.empty());
    sensor.SetState(StateCode::Running, true);
    EXPECT_EQ(status, std::vector<int>{
                          t_messsensor::ReadingsLost}); // the readings of before the pause are gone
    EXPECT_FALSE(sensor.GetState(StateCode::HasValues));
}

TEST_F(TaylorHobson, ReadingsAreNotDeliveredInsideTheOwnersHandler) {
    t_wek_taylorhobson sensor(t_ms_taylorhobson::DA400, 1, false);
    OpenOnCom3(sensor);
    int depth = 0, deepest = 0;
    std::vector<double> seen;
    sensor.OnData = [&](t_messsensor& s, int, bool) {
        deepest = std::max(deepest, ++depth);
        seen.push_back(s.Channel(1)->Mean());
        if (seen.size() == 1) {
            // More arrives while the owner waits dispatching; the clock ticks meanwhile.
            device().push("AX2.0000\r");
            platform::waitDispatching(600);
        }
        --depth;
    };
    device().push("AX1.0000\r");
    fake.advance(400);
    EXPECT_EQ(seen, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(deepest, 1);
}

TEST_F(TaylorHobson, SimulationRunsWithoutAPort) {
    t_wek_taylorhobson sensor(t_ms_taylorhobson::DA400, 1, true);
    sensor.OnData = [this](t_messsensor&, int kind, bool first) { data.push_back({kind, first}); };
    EXPECT_EQ(sensor.Start(), 0);
    EXPECT_TRUE(sensor.GetState(StateCode::Running));
    fake.advance(1000);
    EXPECT_FALSE(data.empty());
    EXPECT_TRUE(sensor.GetState(StateCode::HasReadings));
}

TEST_F(TaylorHobson, DestructionPausesTheInstrumentAndFreesThePort) {
    platform::fake::FakeSerialDevice& com3 = device();
    {
        t_wek_taylorhobson sensor(t_ms_taylorhobson::DA400, 1, false);
        OpenOnCom3(sensor);
    }
    EXPECT_EQ(com3.takeWritten(), "\x13");
    EXPECT_FALSE(com3.isOpen());
}

} // namespace
