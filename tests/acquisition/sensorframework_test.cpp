#include "acquisition/messsensor.h"
#include "base/numbertext.h"
#include "platform/fake/fakeservices.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

TEST(Channel, WindowStabilityAndTexts) {
    t_sensordaten c;
    std::vector<int> changes;
    c.OnChange = [&](t_sensordaten&, int code) { changes.push_back(code); };
    EXPECT_EQ(c.Text(3, 1.0), "-----");
    for (int i = 0; i < 9; ++i)
        c.Put(false, 5.0 + (i % 2) * 0.25);
    EXPECT_FALSE(c.GetState(t_sensordaten::Stable)); // nine of ten
    c.Put(false, 5.0);
    EXPECT_TRUE(c.GetState(t_sensordaten::Stable)); // no limit
    c.SetParameter(t_sensordaten::ParameterKind::SpanLimit, 0.2);
    EXPECT_FALSE(c.GetState(t_sensordaten::Stable)); // span 0.25 above the limit
    c.SetParameter(t_sensordaten::ParameterKind::SpanLimit, 0.25);
    EXPECT_TRUE(c.GetState(t_sensordaten::Stable));
    EXPECT_EQ(c.Text(2, 2.0), FormatNumber(2, c.Mean() * 2.0));

    c.Put(true, 0);
    EXPECT_EQ(c.Text(3, 1.0), "*****");
    EXPECT_TRUE(c.GetState(t_sensordaten::HasReading));
    EXPECT_FALSE(c.GetState(t_sensordaten::HasValue));
    c.Put(false, 1.0);
    EXPECT_EQ(c.Text(1, 1.0), "1.0");

    changes.clear();
    for (int depth : {0, 101, 10})
        c.SetDepth(depth);
    EXPECT_TRUE(changes.empty());
    c.SetDepth(3);
    EXPECT_EQ(changes, std::vector<int>{t_sensordaten::DepthChanged});
    EXPECT_EQ(c.Count(), 0);
}

TEST(Channel, ZeroOffsetsAndLocking) {
    t_sensordaten c;
    int offsetEvents = 0;
    c.OnChange = [&](t_sensordaten&, int code) {
        offsetEvents += code == t_sensordaten::OffsetChanged;
    };
    c.Zero(false); // empty: offset unchanged, still told
    EXPECT_EQ(c.Offset(), 0.0);
    EXPECT_EQ(offsetEvents, 1);
    c.Put(false, 12.5);
    c.Zero(false);
    EXPECT_EQ(c.Offset(), 12.5);
    c.KeepZero(false);
    c.Zero(true);
    EXPECT_EQ(c.Offset(), 0.0);
    c.KeepZero(true);
    EXPECT_EQ(c.Offset(), 12.5);
    c.Put(false, 13.0);
    EXPECT_EQ(c.Mean(), 0.5);

    c.locked = true;
    for (auto change :
         {+[](t_sensordaten& x) { x.Clear(t_sensordaten::ClearMode::MarkInvalid); },
          +[](t_sensordaten& x) { x.Put(false, 99); }, +[](t_sensordaten& x) { x.Zero(true); },
          +[](t_sensordaten& x) { x.SetDepth(5); },
          +[](t_sensordaten& x) { x.SetParameter(t_sensordaten::ParameterKind::Offset, 3); }})
        change(c);
    EXPECT_EQ(c.Mean(), 0.5);
    EXPECT_EQ(c.Offset(), 12.5);
    EXPECT_EQ(c.Depth(), 10);
    EXPECT_FALSE(c.Invalid());
}

// A device whose frames the test puts into a queue.
class TestSensor : public t_messsensor {
public:
    TestSensor() : t_messsensor("Test", 2) {
        timeout = 600;
        Clock().SetInterval(60);
        Clock().SetTickHandler([this] { DeviceTick([this] { drain(); }, ReadingsLost); });
    }
    std::deque<double> frames;

private:
    void drain() {
        while (!frames.empty()) {
            FrameAccepted();
            constexpr int valid = ReadingStatus::Valid;
            NewReading({ChannelReading{valid, frames.front()},
                        {ReadingStatus::Untouched, 0},
                        {valid, 0},
                        {valid, 0}});
            frames.pop_front();
        }
    }
};

class SensorFramework : public ::testing::Test {
protected:
    void SetUp() override {
        platform::install(&fake);
        fake.fakeClock().set(10000);
    }
    void TearDown() override { platform::install(nullptr); }
    platform::fake::FakeServices fake;
};

TEST_F(SensorFramework, FirstFlagAfterStartAndAfterTimeout) {
    TestSensor s;
    std::vector<bool> firsts;
    std::vector<int> statuses;
    s.OnData = [&](t_messsensor&, int, bool first) { firsts.push_back(first); };
    s.OnStatus = [&](t_messsensor&, int code) { statuses.push_back(code); };
    s.Start();
    s.frames = {1, 2};
    fake.advance(60);
    s.frames = {3};
    fake.advance(60);
    EXPECT_EQ(firsts, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(s.Channel(2)->Count(), 0); // status -1: untouched
    EXPECT_EQ(s.Channel(1)->Count(), 3);

    fake.advance(700); // silence: timed out once, channels cleared
    EXPECT_EQ(statuses, std::vector<int>{t_messsensor::ReadingsLost});
    EXPECT_EQ(s.Channel(1)->Count(), 0);
    s.frames = {4};
    fake.advance(60);
    EXPECT_EQ(firsts.back(), true);
    s.Stop();
    EXPECT_EQ(statuses.back(), t_messsensor::Stopped);
}

TEST_F(SensorFramework, RateOverTwoSecondWindows) {
    TestSensor s;
    s.Start();
    for (int tick = 0; tick < 30; ++tick) { // 1.8 s: the first window is not complete
        s.frames = {1.0};
        fake.advance(60);
    }
    EXPECT_EQ(s.Rate(), 0.0);
    for (int tick = 0; tick < 10; ++tick) {
        s.frames = {1.0};
        fake.advance(60);
    }
    EXPECT_NEAR(s.Rate(), 1000.0 / 60.0, 0.5);
}

TEST_F(SensorFramework, SimulationDeliversEveryTenthOfTheTimeout) {
    TestSensor s;
    s.simulation = true;
    s.simAmplitude[0] = 20.0;
    int readings = 0;
    s.OnData = [&](t_messsensor&, int, bool) { ++readings; };
    s.Start();
    fake.advance(6000);
    // One reading per tick once more than 60 ms have passed: every second 60-ms tick.
    EXPECT_NEAR(readings, 50, 2);
    EXPECT_GE(s.Channel(1)->Mean(), 0.0);
    EXPECT_LT(s.Channel(1)->Mean(), 20.0);
    EXPECT_TRUE(s.Channel(1)->GetState(t_sensordaten::HasValue));
}

} // namespace

#include "acquisition/mythread.h"

namespace {

TEST_F(SensorFramework, WorkerHandsEachRoundToTheWindowThreadUntilStopped) {
    TestSensor s;
    std::unique_ptr<t_mythread> worker;
    int rounds = 0;
    t_messsensor* seen = nullptr;
    ASSERT_TRUE(t_mythread::StartWorker(worker, &s, 6, [&](t_messsensor* sensor, t_mythread&) {
        seen = sensor;
        if (++rounds == 3) t_mythread::StopWorker(worker); // from inside its own call
    }));
    fake.stepWorkers(5);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(seen, &s);
    EXPECT_EQ(worker, nullptr);
    t_mythread::StopWorker(worker); // an empty reference is fine
}

} // namespace
