/*
 * Tests the clipboard sensor's text parsing, sequence numbers, clock-driven import and one-second
 * timeout, and the refreshes of the manual sensor. Each test installs fake platform services whose
 * clock and clipboard the tests drive.
 */
#include "acquisition/clipbrdmesssensor.h"
#include "acquisition/msmanuell.h"
#include "platform/fake/fakeservices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using StateCode = t_messsensor::StateCode;

class ClipboardSensor : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any sensor is built, so sensors see the fake clock and clipboard.
        platform::install(&fake);
        fake.fakeClock().set(5000);
    }
    // Uninstalled so that no later test sees this fixture's services.
    void TearDown() override { platform::install(nullptr); }
    platform::fake::FakeServices fake;
};

TEST_F(ClipboardSensor, TextsUnitsAndColumns) {
    const double nan = NAN;
    // Each row gives text, fractional mode, expected result and the expected value of channels 1
    // to 3.
    const struct {
        const char* text;
        int fractional;
        int result;
        double x, y, z; // NAN: no value in that channel
    } cases[] = {
        {"X:12.5", 0, 0, 12.5, nan, nan},
        {"x: 2 min", 0, 0, 120, nan, nan},
        {"Y:1.5 MRAD", 0, 0, nan, 1.5 * 206.26480624709635, nan},
        {"X:1,5'", 0, 0, 90, nan, nan},
        {"X:1.5\xB0", 0, 0, 5400, nan, nan},
        {"Z:-3 sek.", 0, 0, nan, nan, -3},
        {"X:3 urad\tY:7 rad", 0, 0, 3 * 0.20626480624709637, 7 * 206264.80624709636, nan},
        {"1.5\t-2\t3", 0, 0, 1.5, -2, 3},
        {"4.25", 0, 0, 4.25, nan, nan},
        {"X:12.25 GRD", 2, 0, 900, nan, nan},
        {"X:7.75", 1, 0, -0.25, nan, nan},
        {"X:7.75", 2, 0, 7.75, nan, nan},
        {"word X:1", 0, -1, nan, nan, nan},
        {"X:1 furlong", 0, -1, nan, nan, nan},
        {"X:abc", 0, -1, nan, nan, nan},
        {"   ", 0, -1, nan, nan, nan},
    };
    for (const auto& c : cases) {
        // A new sensor per row keeps values of one row out of the next.
        t_wek_msclipbrd sensor(1);
        sensor.fractionalMode = c.fractional;
        EXPECT_EQ(sensor.ParseText(c.text), c.result) << c.text;
        const double expected[] = {c.x, c.y, c.z};
        for (int i = 1; i <= 3; ++i) {
            const t_sensordaten& channel = *sensor.Channel(i);
            if (std::isnan(expected[i - 1])) {
                EXPECT_FALSE(channel.GetState(t_sensordaten::HasValue))
                    << c.text << " channel " << i;
            } else {
                ASSERT_TRUE(channel.GetState(t_sensordaten::HasValue))
                    << c.text << " channel " << i;
                // The tolerance allows for the unit factors written in the table.
                EXPECT_NEAR(channel.Mean(), expected[i - 1], 1e-3) << c.text << " channel " << i;
            }
        }
    }
}

TEST_F(ClipboardSensor, SequenceNumbersAndTimeout) {
    t_wek_msclipbrd sensor(1);
    // The sensor starts at number 0, so N:0 counts as a repeat.
    EXPECT_EQ(sensor.ParseText("N:0 X:1"), t_clipbrd_messsensor::Repeated); // the initial number
    EXPECT_EQ(sensor.ParseText("N:5 X:1"), t_clipbrd_messsensor::Taken);
    EXPECT_EQ(sensor.ParseText("N:5 X:2"), t_clipbrd_messsensor::Repeated);
    // The repeated N:5 did not overwrite the value of the first.
    EXPECT_EQ(sensor.Channel(1)->Mean(), 1.0);
    EXPECT_EQ(sensor.ParseText("N:x X:2"), t_clipbrd_messsensor::NotReadable);

    // Imported from the clipboard by the clock; cleared one second after the last import.
    std::string clipboard = "N:6 X:3";
    int emptied = 0, timeouts = 0;
    // Each poll sees the same text, so only the first read imports.
    sensor.readClipboard = [&] { return std::optional<std::string>(clipboard); };
    sensor.emptyClipboard = [&] { ++emptied; };
    sensor.clearAfterImport = true;
    sensor.OnStatus = [&](t_messsensor&, int code) {
        timeouts += code == t_messsensor::ClipboardTimeout;
    };
    sensor.Open(0, 0);
    // One clock step of 100 ms is enough for the first import.
    fake.advance(100);
    EXPECT_EQ(sensor.Channel(1)->Mean(), 3.0);
    EXPECT_EQ(emptied, 1);
    fake.advance(900); // the same text again and again: repeats are not imports
    EXPECT_TRUE(sensor.Channel(1)->GetState(t_sensordaten::HasValue));
    // 1200 ms after the import, past one second since it, the value is gone and one timeout was
    // reported.
    fake.advance(200);
    EXPECT_FALSE(sensor.Channel(1)->GetState(t_sensordaten::HasValue));
    EXPECT_EQ(timeouts, 1);
}

TEST_F(ClipboardSensor, ManualInputTellsTheMeasurementToRefresh) {
    t_wek_msmanuell manual;
    int refreshes = 0;
    manual.OnData = [&](t_messsensor&, int kind, bool first) {
        // Only NewData events that are not the first count as refreshes.
        refreshes += kind == t_messsensor::NewData && !first;
    };
    EXPECT_EQ(manual.Channel(1)->Depth(), 1);
    manual.SetState(StateCode::Running, true);
    EXPECT_TRUE(manual.GetState(StateCode::Running));
    fake.advance(1200);
    EXPECT_EQ(refreshes, 3);
}

} // namespace

namespace {

// Here the text comes from the fake system clipboard instead of readClipboard.
TEST_F(ClipboardSensor, ReadsAndEmptiesTheSystemClipboard) {
    t_wek_msclipbrd sensor(1);
    sensor.clearAfterImport = true;
    fake.clipboard().setText("X:4.5");
    sensor.Open(0, 0);
    fake.advance(100);
    EXPECT_EQ(sensor.Channel(1)->Mean(), 4.5);
    EXPECT_EQ(fake.clipboard().text(), ""); // emptied after the import
}

} // namespace
