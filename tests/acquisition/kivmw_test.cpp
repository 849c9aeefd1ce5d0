#include "acquisition/kivmw.h"
#include "acquisition/sensordaten.h"
#include "base/shellcommand.h"
#include "platform/fake/fakeservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Block = t_kivmw::Block;

// Defaults: bounds −10..10, deadlock bound 4, total 30 s with timeouts, waiting 2 s, 20 s in
// the bound, settle window 3 s, interval 1 s.
const Block kDefaults{-10, 10, 4, 30, 2, 20, 3, 1};

class TraceLog : public ShellCommandReceiver {
public:
    int ShellCommand(const void*, int command, int, std::string* text) override {
        if (command == scLogLine && text) lines.push_back(*text);
        return 0;
    }
    std::vector<std::string> lines;
};

class FlowControl : public ::testing::Test {
protected:
    FlowControl() {
        platform::install(&fake);
        fake.fakeClock().set(50000);
        RegisterShellReceiver(&log);
        channel.SetDepth(1); // the mean is the last reading
        mw = std::make_unique<t_kivmw>();
        mw->Watch(&channel, -10, 10, 4);
    }
    ~FlowControl() override {
        RegisterShellReceiver(nullptr);
        platform::install(nullptr);
    }

    void at(double seconds) {
        fake.fakeClock().set(static_cast<std::uint32_t>(std::llround(seconds * 1000)));
    }
    // One reading at `seconds`, then the flow control's verdict on it.
    int reading(double seconds, double value, bool switchOff = true) {
        at(seconds);
        channel.Put(false, value);
        return mw->Evaluate(delivered, switchOff);
    }
    // Starts at `seconds` with a reading outside the bound.
    void startOutside(double seconds) {
        at(seconds);
        channel.Put(false, 50.0);
        mw->Start();
        EXPECT_EQ(mw->Update(), t_kivmw::Outside);
    }

    platform::fake::FakeServices fake;
    TraceLog log;
    t_sensordaten channel;
    std::unique_ptr<t_kivmw> mw;
    double delivered = -999.0;
};

TEST(FlowControlCheck, FirstBrokenRuleWins) {
    struct Case {
        const char* what;
        Block block;
        int code;
        int message;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"defaults", kDefaults, 0, 0},
        {"equal bounds", {10, 10, 4, 30, 2, 20, 3, 1}, -1, 448},
        {"reversed bounds", {10, -10, 4, 30, 2, 20, 3, 1}, -1, 448},
        {"bound not a number", {nan, 10, 4, 30, 2, 20, 3, 1}, -1, 448},
        {"deadlock bound above the range", {-10, 10, 25, 30, 2, 20, 3, 1}, -2, 449},
        {"deadlock bound 0", {-10, 10, 0, 30, 2, 20, 3, 1}, -2, 449},
        {"deadlock bound equal to the range", {-10, 10, 20, 30, 2, 20, 3, 1}, 0, 0},
        {"interval 0", {-10, 10, 4, 30, 2, 20, 3, 0}, -3, 0},
        {"interval as long as the settle window", {-10, 10, 4, 30, 2, 20, 3, 3}, -4, 451},
        {"settle window as long as the bound sojourn", {-10, 10, 4, 30, 2, 20, 20, 1}, -5, 452},
        {"negative waiting time", {-10, 10, 4, 30, -0.5, 20, 3, 1}, -6, 0},
        {"waiting plus sojourn reach the total", {-10, 10, 4, 30, 5, 25, 3, 1}, -7, 454},
        {"magnitude of a negative total counts", {-10, 10, 4, -22, 2, 20, 3, 1}, -7, 454},
        {"timeouts ignored", {-10, 10, 4, -30, 2, 20, 3, 1}, 0, 0},
        {"total 0", {-10, 10, 4, 0, 0, 20, 3, 1}, -7, 454},
        {"several broken: the first wins", {10, 10, 25, 30, -1, 20, 3, 0}, -1, 448},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t_kivmw::Check(c.block), c.code);
        EXPECT_EQ(t_kivmw::CheckMessage(c.code), c.message);
    }
}

TEST_F(FlowControl, ParametersAreTakenOnlyWhenValidAndRoundTrip) {
    EXPECT_EQ(mw->Export(), kDefaults);

    const Block ignoring{-5, 7, 2.5, -30, 0, 10, 4, 0.5};
    EXPECT_EQ(mw->Import(ignoring), 0);
    EXPECT_FALSE(mw->TimeoutsOn());
    EXPECT_EQ(mw->GetTotalTime(), 30.0);
    EXPECT_EQ(mw->WatchedChannel(), &channel); // Import keeps the channel
    EXPECT_EQ(mw->Export(), ignoring);         // −30 comes back as −30

    // Refused as a whole: nothing of the block is taken, a running flow control goes on.
    mw->Start();
    Block bad = ignoring;
    bad[t_kivmw::BoundMin] = 1;
    bad[t_kivmw::WaitTime] = -1;
    EXPECT_EQ(mw->Import(bad), -6);
    EXPECT_EQ(mw->Export(), ignoring);
    EXPECT_TRUE(mw->Running());

    // Watch and SetTimes check against the parameters in force and always stop.
    t_sensordaten other;
    EXPECT_EQ(mw->Watch(&other, 3, 3, 1), -1);
    EXPECT_FALSE(mw->Running());
    EXPECT_EQ(mw->WatchedChannel(), &other); // the channel is taken even when the bounds are not
    EXPECT_EQ(mw->Watch(&other, -1, 1, 2.5), -2); // 2.5 no longer fits the bounds
    EXPECT_EQ(mw->Export(), ignoring);
    EXPECT_EQ(mw->SetTimes(1, 3, 20, 2, 22), -7);
    EXPECT_EQ(mw->SetTimes(1, 3, 20, 2, 40), 0);
    EXPECT_TRUE(mw->TimeoutsOn());
    EXPECT_EQ(mw->Export(), (Block{-5, 7, 2.5, 40, 2, 20, 3, 1}));
}

TEST_F(FlowControl, MinimumInterruptionTimeIsTheNinthValue) {
    Block withGap = kDefaults;
    withGap[t_kivmw::MinInterruption] = 0.4;
    EXPECT_EQ(mw->Import(withGap), 0);
    EXPECT_EQ(mw->GetMinInterruption(), 0.4);
    EXPECT_EQ(mw->Export(), withGap);
    // An older block has eight numbers: the ninth reads as 0, every gap counts.
    EXPECT_EQ(mw->Import(Block{-10, 10, 4, 30, 2, 20, 3, 1}), 0);
    EXPECT_EQ(mw->GetMinInterruption(), 0.0);
    // A value that makes no time is no reason to refuse the rest of the block.
    for (const double odd : {-1.0, std::nan("")}) {
        withGap[t_kivmw::MinInterruption] = odd;
        EXPECT_EQ(mw->Import(withGap), 0);
        EXPECT_EQ(mw->GetMinInterruption(), 0.0);
    }
}

// The table moved during the attempt: nothing settled before the move may be released after
// it, however well the reading settles at the next position.
TEST_F(FlowControl, AnInterruptedAttemptEndsWithoutAValue) {
    startOutside(99.0);
    for (double t = 100.0; t < 103.0; t += 0.5)
        EXPECT_EQ(reading(t, 1.0), -1);
    EXPECT_GT(mw->PointCount(), 0);
    mw->Interrupt();
    EXPECT_EQ(mw->GetState(), t_kivmw::Interrupted);
    EXPECT_EQ(mw->PointCount(), 0);
    for (double t = 103.0; t < 140.0; t += 0.5) // settled at the next position, and long
        EXPECT_EQ(reading(t, 5.0), -1) << t;
    EXPECT_EQ(mw->GetState(), t_kivmw::Interrupted) << "not even a timeout replaces it";
    EXPECT_EQ(delivered, -999.0);
    mw->Start(); // only a new attempt begins again
    EXPECT_EQ(mw->Update(), t_kivmw::Entered);

    // Once released, the value stands.
    mw->Stop();
    startOutside(200.0);
    double t = 201.0;
    while (reading(t, 1.0, false) != 0)
        t += 0.5;
    mw->Interrupt();
    EXPECT_EQ(mw->GetState(), t_kivmw::Delivered);
}

// A transient A·exp(−t/τ) after the table arrived: the value is released only once the
// readings of the settle window lie within the deadlock bound. What is left of the transient
// then is at most span·e^(−D/τ)/(1 − e^(−D/τ)) for a settle window of D seconds.
TEST_F(FlowControl, ADriftingReadingIsReleasedOnlyOnceItsWindowIsWithinTheDeadlockBound) {
    struct Case {
        double amplitude, tau;
    };
    for (const Case c : {Case{9.0, 0.2}, Case{9.0, 2.0}, Case{9.5, 5.0}}) {
        SCOPED_TRACE(c.tau);
        mw->Stop();
        startOutside(1000.0);
        std::vector<std::pair<double, double>> seen;
        double t = 1000.0;
        int result = -1;
        for (; result != 0 && t < 1030.0; t += 0.05) {
            const double value = c.amplitude * std::exp(-(t - 1000.0) / c.tau);
            seen.emplace_back(t, value);
            result = reading(t, value);
        }
        ASSERT_EQ(result, 0) << "released";
        const double released = t - 0.05;
        double lo = 1e9, hi = -1e9;
        for (const auto& [at, value] : seen)
            if (at > released - mw->GetDeadlockSojourn() + 1e-9) {
                lo = std::min(lo, value);
                hi = std::max(hi, value);
            }
        EXPECT_LE(hi - lo, mw->GetDeadlockBound());
        const double q = std::exp(-mw->GetDeadlockSojourn() / c.tau);
        EXPECT_LE(delivered, mw->GetDeadlockBound() * q / (1 - q) + (hi - lo));
    }
}

// Enters the bound at 100 s and stays constant: waiting until 102 s, settled young while
// inBoundTime ≤ deadlockSojourn − interval = 2, then late, released once inBoundTime > 3.
TEST_F(FlowControl, ConstantReadingSettlesAndIsReleased) {
    startOutside(99.0);
    EXPECT_EQ(mw->Status(t_kivmw::BoundStatus), 2);
    struct Step {
        double t;
        int state, measure, sojourn, result;
    };
    const Step steps[] = {
        {100.0, t_kivmw::Waiting, 0, 1, 0},     {101.5, t_kivmw::Waiting, 0, 1, 0},
        {102.0, t_kivmw::Settled, 1, 0, 0},     {103.0, t_kivmw::Settled, 1, 0, 0},
        {104.0, t_kivmw::Settled, 1, 0, 0},     {104.5, t_kivmw::SettledLate, 1, 0, 1},
        {105.0, t_kivmw::SettledLate, 1, 0, 1}, // inBoundTime 3: not yet above the window
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        EXPECT_EQ(reading(s.t, 1.25), -1);
        EXPECT_EQ(mw->GetState(), s.state);
        EXPECT_EQ(mw->Status(t_kivmw::BoundStatus), 1);
        EXPECT_EQ(mw->Status(t_kivmw::MeasureStatus), s.measure);
        EXPECT_EQ(mw->Status(t_kivmw::SojournStatus), s.sojourn);
        EXPECT_EQ(mw->Status(t_kivmw::ResultStatus), s.result);
    }
    EXPECT_EQ(mw->EnterTime(), 100.0);
    EXPECT_EQ(mw->InBoundTime(), 3.0);

    EXPECT_EQ(reading(105.25, 1.25), 0);
    EXPECT_DOUBLE_EQ(delivered, 1.25);
    EXPECT_FALSE(mw->Running()); // switched off with the value
    EXPECT_EQ(mw->PointCount(), 0);
    EXPECT_EQ(mw->Status(t_kivmw::BoundStatus), 0);
    EXPECT_EQ(reading(105.5, 1.25), -1); // off: nothing more
}

TEST_F(FlowControl, ValueIsTheMeanOfTheIntervalAndTheReadingBeforeIt) {
    startOutside(99.0);
    reading(100.0, 0.0); // enters; points from 102 s on
    // inBoundTime 0.0, 0.5, …, 3.5 with the values 1.0, 1.1, …, 1.7
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(reading(102.0 + 0.5 * k, 1.0 + 0.1 * k), -1);
    EXPECT_EQ(reading(105.5, 1.7), 0);
    // 2.5, 3.0 and 3.5 lie in the last second; 2.0 just before them is taken too.
    EXPECT_EQ(mw->ValueStatistics().count, 4);
    EXPECT_NEAR(delivered, (1.4 + 1.5 + 1.6 + 1.7) / 4, 1e-12);
}

// The settle window's span decides; old extremes leave it one after the other.
TEST_F(FlowControl, SpanAboveTheDeadlockBoundWaitsForOldReadingsToLeave) {
    startOutside(99.0);
    reading(100.0, 0.0);
    const double first[] = {4.0, 0.0, 3.5, -1.0}; // inBoundTime 0 to 1.5: span 5
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(reading(102.0 + 0.5 * k, first[k]), -1);
    for (double t = 104.0; t <= 105.0; t += 0.5) {
        EXPECT_EQ(reading(t, 0.0), -1);
        EXPECT_EQ(mw->GetState(), t_kivmw::Collecting);
    }
    EXPECT_EQ(reading(105.5, 0.0), -1); // 4.0 and 0.0 left; 3.5 to −1.0 is still 4.5
    EXPECT_EQ(mw->GetState(), t_kivmw::Collecting);
    EXPECT_EQ(reading(106.0, 0.0), 0); // 3.5 left: span 1
    EXPECT_EQ(delivered, 0.0);
}

TEST_F(FlowControl, NeverSettlingEndsInATimeoutUnlessTimeoutsAreIgnored) {
    struct Case {
        const char* what;
        double total;
        double value, swing; // readings alternate value ± swing
        bool withValue;
        double until; // seconds after the start
        int finalState;
        int boundStatus;
    };
    const Case cases[] = {
        {"noisy in the bound: 20 s after waiting", 30, 0, 3, true, 22.5, t_kivmw::BoundTimeout, 1},
        {"noisy in the bound, until the total", 30, 0, 3, true, 30.5, t_kivmw::TotalTimeout, 1},
        {"outside the bound", 30, 50, 0, true, 30.5, t_kivmw::TotalTimeout, 2},
        {"channel without value", 30, 0, 0, false, 30.5, t_kivmw::TotalTimeout, 2},
        {"timeouts ignored", -30, 0, 3, true, 100.0, t_kivmw::Collecting, 1},
    };
    double base = 100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base += 200.0;
        ASSERT_EQ(mw->SetTimes(1, 3, 20, 2, c.total), 0);
        at(base);
        channel.Clear(t_sensordaten::ClearMode::Empty);
        mw->Start();
        int sign = 1;
        for (double t = 0.0; t <= c.until; t += 0.5, sign = -sign) {
            at(base + t);
            if (c.withValue) channel.Put(false, c.value + sign * c.swing);
            mw->Update(); // as the driver does before each attempt
            EXPECT_EQ(mw->Evaluate(delivered, true), -1) << t;
        }
        EXPECT_EQ(mw->GetState(), c.finalState);
        EXPECT_EQ(mw->Status(t_kivmw::BoundStatus), c.boundStatus);
        // A timeout empties the settle window; otherwise it holds the last 3 s.
        EXPECT_EQ(mw->PointCount(), c.finalState == t_kivmw::Collecting ? 6 : 0);
    }
    // Still running with timeouts ignored: a reading that finally settles at 2 is released
    // once the last −3 (at 99.5 s) has left the settle window; the +3 after it is close enough.
    for (double t = 100.5; t <= 102.0; t += 0.5)
        EXPECT_EQ(reading(base + t, 2.0), -1);
    EXPECT_EQ(reading(base + 102.5, 2.0), 0);
    EXPECT_FALSE(mw->Running());
    EXPECT_EQ(delivered, 2.0);
}

TEST_F(FlowControl, TimeoutStateHoldsUntilTheDriverStops) {
    startOutside(99.0);
    for (double t = 100.0; t <= 122.5; t += 0.5)
        reading(t, static_cast<int>(t * 2) % 2 ? 3.0 : -3.0);
    ASSERT_EQ(mw->GetState(), t_kivmw::BoundTimeout);
    for (double t = 123.0; t <= 126.0; t += 0.5)
        EXPECT_EQ(reading(t, 1.0), -1); // now stable, too late
    EXPECT_EQ(mw->GetState(), t_kivmw::BoundTimeout);
    mw->Start(); // the driver asks the operator, then starts again
    EXPECT_EQ(mw->Update(), t_kivmw::Entered);
    EXPECT_EQ(mw->Progress(), 0.0);
}

TEST_F(FlowControl, LeavingTheBoundRestartsTheEntry) {
    struct Case {
        const char* what;
        void (*interrupt)(t_sensordaten&);
        int stateDuringInterruption;
        double waitTime; // without one, nothing but the new entry empties the settle window
    };
    const Case cases[] = {
        {"reading outside", [](t_sensordaten& c) { c.Put(false, 15.0); }, t_kivmw::Outside, 2.0},
        {"beam interrupted", [](t_sensordaten& c) { c.Clear(t_sensordaten::ClearMode::Empty); },
         t_kivmw::NoValue, 2.0},
        {"reading outside, no waiting time", [](t_sensordaten& c) { c.Put(false, -15.0); },
         t_kivmw::Outside, 0.0},
    };
    double base = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mw->SetTimes(1, 3, 20, c.waitTime, 30), 0);
        startOutside(base + 99.0);
        reading(base + 100.0, 8.0);
        for (double t = 0.0; t <= 1.5; t += 0.5)
            reading(base + 100.0 + c.waitTime + t, 8.0);
        ASSERT_EQ(mw->GetState(), t_kivmw::Settled);

        at(base + 104.0);
        c.interrupt(channel);
        EXPECT_EQ(mw->Evaluate(delivered, true), -1);
        EXPECT_EQ(mw->GetState(), c.stateDuringInterruption);

        EXPECT_EQ(reading(base + 104.5, 1.0), -1); // enters again: the waiting time runs afresh
        EXPECT_EQ(mw->EnterTime(), base + 104.5);
        const double release = base + 104.5 + c.waitTime + 3.5;
        for (double t = base + 105.0; t < release; t += 0.5)
            EXPECT_EQ(reading(t, 1.0), -1) << t;
        EXPECT_EQ(mw->PointCount(), 7); // inBoundTime 0 … 3: nothing of the first entry is kept
        EXPECT_EQ(reading(release, 1.0), 0);
        EXPECT_EQ(delivered, 1.0);
        base += 100.0;
    }
}

TEST_F(FlowControl, WithoutSwitchOffItKeepsReleasingFromTheSlidingWindow) {
    startOutside(99.0);
    reading(100.0, 1.0);
    for (double t = 102.0; t <= 105.0; t += 0.5)
        reading(t, 1.0, false);
    EXPECT_EQ(reading(105.5, 1.0, false), 0);
    EXPECT_EQ(mw->GetState(), t_kivmw::Delivered);
    EXPECT_EQ(mw->Status(t_kivmw::MeasureStatus), 1);
    EXPECT_EQ(reading(106.0, 2.0, false), 0); // still settled: 1.0 to 2.0 is within 4
    EXPECT_DOUBLE_EQ(delivered, (1.0 + 1.0 + 1.0 + 2.0) / 4); // 2.5 … 4.0 after the waiting time
    mw->Stop();
    EXPECT_EQ(mw->GetState(), t_kivmw::Off);
    EXPECT_EQ(mw->InBoundTime(), -2.0);
}

// The total time counts from Start, and the 32-bit tick may wrap around in the middle of a
// position.
TEST_F(FlowControl, ClockCountsFromStartAndSurvivesTheTickWrap) {
    startOutside(99.0);
    reading(100.0, 1.0); // the previous position ends with a value
    for (double t = 102.0; t <= 105.5; t += 0.5)
        reading(t, 1.0);
    ASSERT_FALSE(mw->Running());

    // The table moves for a minute; a new position starts when the signal is back.
    const std::uint32_t wrapMs = 0xFFFFFFFFu - 2500; // 2.5 s before the tick wraps
    fake.fakeClock().set(wrapMs);
    channel.Put(false, 1.0);
    mw->Start();
    EXPECT_EQ(mw->Update(), t_kivmw::Entered);
    EXPECT_LT(mw->Progress(), 0.01);
    double value = 0;
    int result = -1;
    int updates = 0;
    for (std::uint32_t ms = wrapMs; result != 0 && updates < 40; ms += 250, ++updates) {
        fake.fakeClock().set(ms); // wraps to small numbers half way
        channel.Put(false, 3.0);
        result = mw->Evaluate(value, true);
        EXPECT_NE(mw->GetState(), t_kivmw::TotalTimeout);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(value, 3.0);
    EXPECT_EQ(updates,
              22); // entry at 0 s, release at 5.25 s: waiting 2 s, then beyond the 3 s window
}

TEST_F(FlowControl, TraceLinesGoToTheLog) {
    startOutside(99.0);
    mw->Evaluate(delivered, true);
    reading(100.0, 1.0);
    for (double t = 102.0; t <= 105.5; t += 0.5)
        reading(t, 1.0);
    ASSERT_GE(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0], "tg0:    99.0  t:    99.0  ID: 2  w:  50.0");
    EXPECT_EQ(log.lines[1], "tsw:   100.0  t:    -2.0  ID: 4");
    EXPECT_EQ(log.lines[log.lines.size() - 2], "tsw:   100.0  t:     3.5  ID: 8  w:   1.0  n:6");
    EXPECT_EQ(log.lines.back(), "-----");
}

} // namespace
