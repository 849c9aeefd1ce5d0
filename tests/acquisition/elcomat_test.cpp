#include "acquisition/elcomat.h"
#include "platform/fake/fakeservices.h"
#include "settings/reginifile.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using StateCode = t_messsensor::StateCode;
using Model = t_elcomatdaten::ModelCode;

using platform::fake::FakeSerialDevice;

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

class Elcomat : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&fake); }
    void TearDown() override {
        SetRemotePortHandle(nullptr);
        platform::install(nullptr);
    }

    // An ELCOMAT of `model` running on COM 1.
    std::unique_ptr<t_elcomat> Opened(int model) {
        device();
        auto sensor = std::make_unique<t_elcomat>(model, false);
        sensor->OnData = [this](t_messsensor&, int kind, bool) {
            ++(kind == 2 ? triggers : readings);
        };
        sensor->OnStatus = [this](t_messsensor&, int code) { statuses.push_back(code); };
        EXPECT_EQ(sensor->Open(1, 0), 0);
        device().takeWritten();
        return sensor;
    }
    FakeSerialDevice& device() { return fake.serialDevice(1); }

    platform::fake::FakeServices fake;
    int readings = 0;
    int triggers = 0;
    std::vector<int> statuses;
};

// What a channel shows after the bytes: no reading, a value, or the over-range state.
struct Shown {
    enum { None, Value, Over } kind;
    double value = 0.0;
};

void ExpectShown(const t_sensordaten& channel, const Shown& expected, const std::string& what) {
    switch (expected.kind) {
    case Shown::None:
        EXPECT_FALSE(channel.GetState(t_sensordaten::HasReading)) << what;
        break;
    case Shown::Over:
        EXPECT_TRUE(channel.Invalid()) << what;
        break;
    case Shown::Value:
        EXPECT_FALSE(channel.Invalid()) << what;
        ASSERT_EQ(channel.Count(), 1) << what;
        EXPECT_NEAR(channel.Mean(), expected.value, 1e-9) << what;
        break;
    }
}

TEST_F(Elcomat, ModelProperties) {
    struct Case {
        int code, stored, range, frameLength;
        bool twoAxis, fine, text;
        int baud;
    };
    const Case cases[] = {
        {Model::ShortRangeOneAxis, Model::ShortRangeOneAxis, 1050, 3, false, false, false, 2400},
        {Model::ShortRangeTwoAxis, Model::ShortRangeTwoAxis, 1050, 6, true, false, false, 2400},
        {Model::Byte, Model::Byte, 10000, 6, true, false, false, 2400},
        {Model::ByteFine, Model::ByteFine, 10000, 6, true, true, false, 2400},
        {Model::Text, Model::Text, 10000, 6, true, false, true, 19200},
        {Model::TextFine, Model::TextFine, 10000, 6, true, true, true, 19200},
        {100, 100, 10000, 6, true, false, false, 2400},
        {5, Model::None, 0, 3, false, false, false, 2400},
        {-3, Model::None, 0, 3, false, false, false, 2400},
    };
    for (const Case& c : cases) {
        const t_elcomatdaten m(c.code);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(m.model(), c.stored);
        EXPECT_EQ(m.range(), c.range);
        EXPECT_EQ(m.frameLength(), c.frameLength);
        EXPECT_EQ(m.twoAxis(), c.twoAxis);
        EXPECT_EQ(m.fineResolution(), c.fine);
        EXPECT_EQ(m.textProtocol(), c.text);
        EXPECT_EQ(m.baudRate(), c.baud);
    }
}

TEST_F(Elcomat, ModelChoiceFromTheSettings) {
    struct Case {
        const char* settings;
        int model;
    };
    const Case cases[] = {
        {"", Model::Text},
        {"ELC-2000=1\nELC-Textprotokoll=1\n", Model::ShortRangeTwoAxis},
        {"ELC-2000=1,1\nELC-Textprotokoll=1\n", Model::ShortRangeOneAxis},
        {"ELC-2000=1,0\n", Model::ShortRangeTwoAxis},
        {"ELC-2000=2,1\nELC-Textprotokoll=0\n", Model::Byte},
        {"ELC-2000=2,1\nELC-HighResolution=1\n", Model::TextFine},
        {"ELC-2000=1,1,1\nELC-Textprotokoll=0\nELC-HighResolution=1\n", Model::ByteFine},
        {"ELC-2000=0\nELC-Textprotokoll=0\n", Model::Byte},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        const std::string ini = folder.File("kiv.INI");
        WriteBytes(ini, std::string("[Hardware\\Elcomat]\n") + c.settings);
        EXPECT_EQ(ChooseElcomatModel(StoreKind::IniFile, ini, "Hardware\\Elcomat"), c.model)
            << c.settings;
    }
    TestFolder folder;
    const std::string ini = folder.File("kiv.INI");
    EXPECT_FALSE(ElcomatSimulationChosen(StoreKind::IniFile, ini, "Hardware\\Elcomat"));
    WriteBytes(ini, "[Hardware\\Elcomat]\nELC-Simulation=1\n");
    EXPECT_TRUE(ElcomatSimulationChosen(StoreKind::IniFile, ini, "Hardware\\Elcomat"));
}

TEST_F(Elcomat, OpensTheLineOfItsProtocol) {
    auto text = Opened(Model::Text);
    EXPECT_EQ(device().lineSettings().baudRate, 19200);
    EXPECT_EQ(device().lineSettings().dataBits, 8);
    EXPECT_EQ(device().lineSettings().parity, platform::Parity::None);
    EXPECT_TRUE(text->GetState(StateCode::Running));
    text.reset();
    auto bytes = Opened(Model::Byte);
    EXPECT_EQ(device().lineSettings().baudRate, 2400);
    EXPECT_EQ(device().lineSettings().stopBits, platform::StopBits::One);

    t_elcomat missing(Model::Byte, false);
    EXPECT_EQ(missing.Open(9, 0), -1);
    EXPECT_FALSE(missing.GetState(StateCode::Running));
    EXPECT_EQ(missing.StartElcomat(), -1);
}

TEST_F(Elcomat, ByteFrames) {
    struct Case {
        const char* what;
        int model;
        std::vector<std::string> chunks;
        Shown x, y;
        int readings;
    };
    const std::string frame7 = Bytes({0x02, 0x10, 0x27, 0x00, 0xF0, 0xD8, 0xFF, 0x03});
    const std::vector<Case> cases = {
        {"two axes, hundredths",
         Model::Byte,
         {frame7},
         {Shown::Value, 100.0},
         {Shown::Value, -100.0},
         1},
        {"two axes, thousandths",
         Model::ByteFine,
         {frame7},
         {Shown::Value, 10.0},
         {Shown::Value, -10.0},
         1},
        {"one axis",
         Model::ShortRangeOneAxis,
         {Bytes({0x02, 0x10, 0x27, 0x00, 0x03})},
         {Shown::Value, 100.0},
         {Shown::None},
         1},
        {"split anywhere",
         Model::Byte,
         {frame7.substr(0, 1), frame7.substr(1, 4), frame7.substr(5)},
         {Shown::Value, 100.0},
         {Shown::Value, -100.0},
         1},
        {"incomplete", Model::Byte, {frame7.substr(0, 7)}, {Shown::None}, {Shown::None}, 0},
        {"garbage before STX",
         Model::Byte,
         {Bytes({0x55, 0x03, 0xAA}) + frame7},
         {Shown::Value, 100.0},
         {Shown::Value, -100.0},
         1},
        {"no STX at all", Model::Byte, {std::string(20, '\x41')}, {Shown::None}, {Shown::None}, 0},
        {"wrong ETX, then a good frame",
         Model::Byte,
         {frame7.substr(0, 7) + "\x04" + frame7},
         {Shown::Value, 100.0},
         {Shown::Value, -100.0},
         1},
        {"X over the long range",
         Model::Byte,
         {Bytes({0x02, 0x41, 0x42, 0x0F, 0x00, 0x00, 0x00, 0x03})},
         {Shown::Over},
         {Shown::Value, 0.0},
         1},
        {"X over the short range",
         Model::ShortRangeTwoAxis,
         {Bytes({0x02, 0x29, 0x9A, 0x01, 0x00, 0x00, 0x00, 0x03})},
         {Shown::Over},
         {Shown::Value, 0.0},
         1},
        {"the short range itself",
         Model::ShortRangeTwoAxis,
         {Bytes({0x02, 0x28, 0x9A, 0x01, 0x00, 0x00, 0x00, 0x03})},
         {Shown::Value, 1050.0},
         {Shown::Value, 0.0},
         1},
        {"most negative",
         Model::Byte,
         {Bytes({0x02, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x03})},
         {Shown::Over},
         {Shown::Value, -0.01},
         1},
        {"two frames in one chunk",
         Model::Byte,
         {frame7 + frame7},
         {Shown::Value, 100.0},
         {Shown::Value, -100.0},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sensor = Opened(c.model);
        readings = 0;
        for (const std::string& chunk : c.chunks)
            device().push(chunk);
        // The bytes reach the channels on arrival, without a tick.
        EXPECT_EQ(readings, c.readings);
        if (c.readings == 2) {
            EXPECT_EQ(sensor->Channel(1)->Count(), 2);
            EXPECT_DOUBLE_EQ(sensor->Channel(1)->Mean(), 100.0);
        } else {
            ExpectShown(*sensor->Channel(1), c.x, "X");
            ExpectShown(*sensor->Channel(2), c.y, "Y");
        }
        EXPECT_EQ(sensor->DataFlowing(), c.readings > 0);
    }
}

TEST_F(Elcomat, TextLines) {
    struct Case {
        const char* what;
        int model;
        std::vector<std::string> chunks;
        Shown x, y;
        int readings;
    };
    const std::vector<Case> cases = {
        {"both values",
         Model::Text,
         {"1 003 12.5 -3.25\r"},
         {Shown::Value, 12.5},
         {Shown::Value, -3.25},
         1},
        {"split line",
         Model::Text,
         {"1 00", "3 12.", "5 -3.25", "\r"},
         {Shown::Value, 12.5},
         {Shown::Value, -3.25},
         1},
        {"X only", Model::Text, {"1 001 12.5 -3.25\r"}, {Shown::Value, 12.5}, {Shown::None}, 1},
        {"Y only",
         Model::TextFine,
         {"4 122 12.5 -3.25\r"},
         {Shown::None},
         {Shown::Value, -3.25},
         1},
        {"no values", Model::Text, {"1 000 0 0\r"}, {Shown::None}, {Shown::None}, 1},
        {"extra tokens and blanks",
         Model::Text,
         {"2  013 1.5  2.5 x y\r"},
         {Shown::Value, 1.5},
         {Shown::Value, 2.5},
         1},
        {"over range",
         Model::Text,
         {"1 003 99999.99 -10000\r"},
         {Shown::Over},
         {Shown::Value, -10000.0},
         1},
        {"first token 5", Model::Text, {"5 003 12.5 -3.25\r"}, {Shown::None}, {Shown::None}, 0},
        {"second token of two",
         Model::Text,
         {"1 03 12.5 -3.25\r"},
         {Shown::None},
         {Shown::None},
         0},
        {"bad flag digits",
         Model::Text,
         {"1 204 1 2\r1 034 1 2\r"},
         {Shown::None},
         {Shown::None},
         0},
        {"not a number", Model::Text, {"1 003 12,5 1\r"}, {Shown::None}, {Shown::None}, 0},
        {"three tokens", Model::Text, {"1 003 12.5\r"}, {Shown::None}, {Shown::None}, 0},
        // A damaged line is dropped whole: its tail "1 003 …" must not pass for a reading.
        {"damaged line", Model::Text, {"11 003 7 8 9\r"}, {Shown::None}, {Shown::None}, 0},
        {"bad line, then good",
         Model::Text,
         {"garbage\r1 003 1 2\r"},
         {Shown::Value, 1.0},
         {Shown::Value, 2.0},
         1},
        // The 41st character without CR empties the buffer, taking the start of this line with it.
        {"41 characters without CR are dropped",
         Model::Text,
         {std::string(36, ' ') + "1 003", " 1 2\r"},
         {Shown::None},
         {Shown::None},
         0},
        {"40 characters are kept",
         Model::Text,
         {std::string(31, ' ') + "1 003 1 2\r"},
         {Shown::Value, 1.0},
         {Shown::Value, 2.0},
         1},
        {"no division",
         Model::TextFine,
         {"1 003 1.234 -0.5\r"},
         {Shown::Value, 1.234},
         {Shown::Value, -0.5},
         1},
        // Line noise before a line costs the line nothing: it starts after the last byte that
        // no line contains.
        {"noise before the line",
         Model::Text,
         {"\x8f\x13\xe2"
          "1 003 1 2\r"},
         {Shown::Value, 1.0},
         {Shown::Value, 2.0},
         1},
        {"noise ending in a digit spoils the line",
         Model::Text,
         {"\xe2"
          "71 003 1 2\r"},
         {Shown::None},
         {Shown::None},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sensor = Opened(c.model);
        readings = 0;
        for (const std::string& chunk : c.chunks)
            device().push(chunk);
        EXPECT_EQ(readings, c.readings);
        ExpectShown(*sensor->Channel(1), c.x, "X");
        ExpectShown(*sensor->Channel(2), c.y, "Y");
    }
}

TEST_F(Elcomat, OverRangeLastsUntilTheNextValidValue) {
    auto sensor = Opened(Model::Text);
    device().push("1 003 1 1\r1 003 20000 1\r");
    EXPECT_TRUE(sensor->Channel(1)->Invalid());
    EXPECT_EQ(sensor->Channel(1)->Text(2, 1.0), "*****");
    device().push("1 003 2 1\r");
    EXPECT_FALSE(sensor->Channel(1)->Invalid());
    EXPECT_TRUE(sensor->GetState(StateCode::HasReadings));
    EXPECT_TRUE(sensor->GetState(StateCode::HasValues));
}

TEST_F(Elcomat, TimeoutClearsOnceAndRecovers) {
    auto sensor = Opened(Model::Text);
    sensor->timeout = 200;
    sensor->Clock().SetInterval(60);
    device().push("1 003 1 2\r");
    fake.advance(180);
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(sensor->DataFlowing());
    fake.advance(300);
    EXPECT_EQ(statuses, std::vector<int>{t_messsensor::ReadingsLost});
    EXPECT_FALSE(sensor->DataFlowing());
    EXPECT_EQ(sensor->Channel(1)->Text(2, 1.0), "-----");
    EXPECT_EQ(sensor->Channel(2)->Text(2, 1.0), "-----");
    fake.advance(1000);
    EXPECT_EQ(statuses.size(), 1u); // no data: no further timeouts
    device().push("1 003 3 4\r");
    EXPECT_DOUBLE_EQ(sensor->Channel(1)->Mean(), 3.0);
    EXPECT_TRUE(sensor->DataFlowing());
}

TEST_F(Elcomat, StoppedSensorLeavesBytesForLaterAndRestarts) {
    auto sensor = Opened(Model::Text);
    sensor->SetState(StateCode::ElcomatRunning, false);
    EXPECT_FALSE(sensor->GetState(StateCode::Running));
    device().push("1 003 1 2\r");
    EXPECT_EQ(readings, 0);
    sensor->SetState(StateCode::ElcomatRunning, true);
    EXPECT_TRUE(sensor->GetState(StateCode::Running));
    fake.advance(200);
    EXPECT_EQ(readings, 1);
}

TEST_F(Elcomat, Commands) {
    struct Case {
        int model;
        bool flowing;
        const char* resetBytes;
        std::size_t resetLength;
        bool resetOk;
        const char* toggleBytes;
        std::size_t toggleLength;
        bool toggleOk;
    };
    const Case cases[] = {
        {Model::Text, false, "d\rA\r", 4, true, "A\r", 2, true},
        {Model::TextFine, true, "d\rA\r", 4, true, "s\r", 2, true},
        {Model::ShortRangeTwoAxis, false, "\x02\x00\x03", 3, true, "\x02\x40\x03", 3, true},
        {Model::ShortRangeOneAxis, false, "\x02\x00\x03", 3, true, "\x02\x40\x03", 3, true},
        {Model::Byte, false, "", 0, false, "", 0, false},
        {Model::ByteFine, false, "", 0, false, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        auto sensor = Opened(c.model);
        if (c.flowing) device().push("1 003 1 2\r");
        const int waitedBefore = fake.totalWaitedMs();
        EXPECT_EQ(sensor->Reset(), c.resetOk);
        EXPECT_EQ(device().takeWritten(), std::string(c.resetBytes, c.resetLength));
        // The reset wait takes place even when nothing could be sent.
        EXPECT_GE(fake.totalWaitedMs() - waitedBefore, 2000);
        if (c.flowing) device().push("1 003 1 2\r");
        EXPECT_EQ(sensor->ToggleTransfer(), c.toggleOk);
        EXPECT_EQ(device().takeWritten(), std::string(c.toggleBytes, c.toggleLength));
    }

    // A port that refuses the bytes: the command fails and the follow-up "A" is not sent.
    auto refused = Opened(Model::Text);
    device().failWrites(platform::SerialError::WriteFault);
    EXPECT_FALSE(refused->Reset());
    EXPECT_EQ(refused->Port().errorContext, t_rs232::ElcomatCommand);
    EXPECT_FALSE(refused->Port().errorText.empty());
    device().failWrites(platform::SerialError::None);
    device().takeWritten();

    t_elcomat simulated(Model::Text, true);
    EXPECT_TRUE(simulated.Reset());
    EXPECT_TRUE(simulated.ToggleTransfer());
    EXPECT_TRUE(simulated.Command('d'));
}

TEST_F(Elcomat, SettingsRoundTripAndRanges) {
    TestFolder folder;
    const std::string ini = folder.File("kiv.INI");
    WriteBytes(ini, "[E]\nWartezeiten=400,5000,1000\nRemote-via-DSR=0\nRemote-via-Timer=1\n"
                    "Messwert-Takt=5\nMesswert-Timeout=3000\nRS232-Parameter=4\n");
    t_wek_elcomat sensor(Model::Text, 10, false);
    sensor.Clock().SetInterval(60);
    sensor.timeout = 200;
    sensor.LoadSettings(StoreKind::IniFile, ini, "E");
    EXPECT_EQ(sensor.waits[0], 2000); // 400 is below the reset wait's range
    EXPECT_EQ(sensor.waits[1], 5000);
    EXPECT_EQ(sensor.waits[2], 1000);
    EXPECT_FALSE(sensor.remoteViaDsr);
    EXPECT_TRUE(sensor.remoteViaRing);
    EXPECT_TRUE(sensor.remoteViaTimer);
    EXPECT_EQ(sensor.Clock().Interval(), 20); // clamped into 20 … 1000
    EXPECT_EQ(sensor.timeout, 200u);          // 3000 is read but not taken
    EXPECT_EQ(sensor.configuredPort, 0);      // the measurement's ELCOMAT keeps no port

    WriteBytes(ini, "[E]\nWartezeiten=3000,0\nMesswert-Timeout=1500\nMesswert-Takt=100\n");
    sensor.LoadSettings(StoreKind::IniFile, ini, "E");
    EXPECT_EQ(sensor.waits[0], 2000); // two values: the list is not taken
    EXPECT_EQ(sensor.timeout, 1500u);
    EXPECT_EQ(sensor.Clock().Interval(), 100);

    sensor.waits = {3000, 50, 0};
    sensor.remoteViaRing = false;
    sensor.SaveSettings(StoreKind::IniFile, ini, "F");
    t_wek_elcomat other(Model::Text, 10, false);
    other.LoadSettings(StoreKind::IniFile, ini, "F");
    EXPECT_EQ(other.waits, sensor.waits);
    EXPECT_FALSE(other.remoteViaDsr);
    EXPECT_FALSE(other.remoteViaRing);
    EXPECT_TRUE(other.remoteViaTimer);
    EXPECT_EQ(other.timeout, 1500u);
    EXPECT_EQ(other.Clock().Interval(), 100);

    t_elcomat plain(Model::Text, false);
    EXPECT_EQ(plain.timeout, 600u);
    EXPECT_EQ(plain.Clock().Interval(), 200);
    EXPECT_EQ(plain.Name(), "ELCOMAT");
    EXPECT_EQ(plain.ChannelCount(), 2);
}

TEST_F(Elcomat, RemoteTriggerThroughTheWorker) {
    auto sensor = Opened(Model::Text);
    SetRemotePortHandle(&sensor->Port().Port());
    sensor->SetState(StateCode::RemoteTrigger, true);
    EXPECT_TRUE(sensor->GetState(StateCode::RemoteTrigger));
    ASSERT_TRUE(sensor->RemoteWorkerActive());
    ASSERT_EQ(fake.workers().size(), 1u);
    EXPECT_EQ(fake.workers()[0]->priority(), platform::WorkerThread::Priority::Normal);

    struct Case {
        platform::ModemLines lines;
        bool viaDsr, viaRing;
        int triggers;
    };
    const Case cases[] = {
        {{}, true, true, 0},
        {{.dsr = true}, true, true, 3},
        {{.ri = true}, true, true, 3},
        {{.dsr = true}, false, true, 0},
        {{.ri = true}, true, false, 0},
        {{.cts = true, .dcd = true}, true, true, 0},
    };
    for (const Case& c : cases) {
        triggers = 0;
        device().setModemLines(c.lines);
        sensor->remoteViaDsr = c.viaDsr;
        sensor->remoteViaRing = c.viaRing;
        fake.stepWorkers(3);
        EXPECT_EQ(triggers, c.triggers) << c.viaDsr << c.viaRing;
    }

    // Unreadable lines and no recorded port both read as "not pressed".
    device().setModemLines({.dsr = true});
    sensor->remoteViaDsr = true;
    device().setModemLinesReadable(false);
    triggers = 0;
    fake.stepWorkers(2);
    EXPECT_EQ(triggers, 0);
    device().setModemLinesReadable(true);
    SetRemotePortHandle(nullptr);
    fake.stepWorkers(2);
    EXPECT_EQ(triggers, 0);

    // The owner may switch the trigger off from inside its own handler.
    SetRemotePortHandle(&sensor->Port().Port());
    sensor->OnData = [&](t_messsensor& s, int kind, bool) {
        if (kind == 2) {
            ++triggers;
            s.SetState(StateCode::RemoteTrigger, false);
        }
    };
    fake.stepWorkers(3);
    EXPECT_EQ(triggers, 1);
    EXPECT_FALSE(sensor->GetState(StateCode::RemoteTrigger));

    // Destruction gives up the recorded port.
    sensor.reset();
    EXPECT_EQ(RemotePortHandle(), nullptr);
}

TEST_F(Elcomat, RemoteTriggerThroughThePeriodicTimer) {
    auto sensor = Opened(Model::Text);
    SetRemotePortHandle(&sensor->Port().Port());
    sensor->remoteViaTimer = true;
    sensor->SetState(StateCode::RemoteTrigger, true);
    ASSERT_TRUE(sensor->RemoteTimerActive());
    EXPECT_FALSE(sensor->RemoteWorkerActive());

    fake.advance(10);
    fake.runPosted();
    EXPECT_EQ(triggers, 0);
    device().setModemLines({.ri = true});
    fake.advance(2);
    fake.runPosted();
    EXPECT_EQ(triggers, 1);
    // While the switch stays closed the trigger repeats.
    fake.advance(20);
    fake.runPosted();
    EXPECT_GT(triggers, 1);

    // Switched off, or its sensor gone, the timer triggers nothing more.
    triggers = 0;
    sensor->SetState(StateCode::RemoteTrigger, false);
    EXPECT_FALSE(sensor->GetState(StateCode::RemoteTrigger));
    fake.advance(20);
    EXPECT_EQ(triggers, 0);
    sensor->SetState(StateCode::RemoteTrigger, true);
    fake.advance(2);
    EXPECT_EQ(triggers, 1);
    sensor.reset();
    fake.advance(20);
    EXPECT_EQ(triggers, 1);
}

TEST_F(Elcomat, RemoteTimerCallbackLeavesAHeldSectionAlone) {
    auto sensor = Opened(Model::Text);
    SetRemotePortHandle(&sensor->Port().Port());
    device().setModemLines({.dsr = true});
    sensor->remoteViaTimer = true;
    sensor->SetState(StateCode::RemoteTrigger, true);
    {
        std::lock_guard lock(platform::criticalSection());
        fake.advance(10);
    }
    fake.runPosted();
    EXPECT_EQ(triggers, 0);
    fake.advance(2);
    fake.runPosted();
    EXPECT_EQ(triggers, 1);
}

TEST_F(Elcomat, Simulation) {
    t_wek_elcomat sensor(Model::Text, 5, true);
    EXPECT_FALSE(sensor.hasPort);
    EXPECT_EQ(sensor.Channel(1)->Depth(), 5);
    sensor.simOffset = {100.0, -50.0, 0.0, 0.0};
    int data = 0;
    sensor.OnData = [&](t_messsensor&, int, bool) { ++data; };
    EXPECT_EQ(sensor.Open(3, 0), 0);
    EXPECT_FALSE(fake.serialDevice(3).isOpen());
    EXPECT_TRUE(sensor.GetState(StateCode::Running));
    sensor.Clock().SetInterval(60);
    sensor.timeout = 200; // a value every 20 ms: one on every tick
    fake.advance(600);
    EXPECT_GE(data, 9);
    for (int i = 0; i < 50; ++i) {
        const std::array<double, 4> v = sensor.Simulate();
        EXPECT_GE(v[0], 100.0);
        EXPECT_LT(v[0], 104.0);
        EXPECT_GE(v[1], -150.0);
        EXPECT_LT(v[1], 54.0);
        EXPECT_EQ(v[2], 0.0);
        EXPECT_EQ(v[3], 0.0);
    }
    struct Case {
        double t, s;
    };
    for (const Case c :
         {Case{0.0, -1.0}, Case{5.0, -0.5}, Case{10.0, 0.0}, Case{19.0, 0.9}, Case{45.0, -0.5}})
        EXPECT_NEAR(sensor.Sawtooth(c.t), c.s, 1e-12) << c.t;
    sensor.simAmplitude[1] = 0.0;
    EXPECT_EQ(sensor.Sawtooth(12.0), 0.0);
}

} // namespace
