#include "acquisition/signalgap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// One event of the watched sensor: when, whether the channel shows a reading, whether it was a
// frame without one, the longest silence of the line since the event before.
struct Event {
    std::uint32_t ms;
    bool reading;
    bool frameWithout;
    std::uint32_t quiet;
};

TEST(SignalGap, OnlyLongSilencesOrBlockedBeamsCountAsMovesOfTheTable) {
    struct Case {
        const char* what;
        std::uint32_t minimum;
        std::vector<Event> events;
        t_signalgap::Verdict last;
    };
    const Case cases[] = {
        {"a reading as before",
         400,
         {{0, true, false, 50}, {50, true, false, 50}},
         t_signalgap::Signal},
        {"the gap is still open",
         400,
         {{0, true, false, 50}, {250, false, false, 250}},
         t_signalgap::Gap},
        {"silent move",
         400,
         {{0, true, false, 50}, {250, false, false, 250}, {700, true, false, 700}},
         t_signalgap::Interruption},
        {"blocked beam sends frames without the axis",
         400,
         {{0, true, false, 50},
          {50, false, true, 50},
          {600, false, true, 50},
          {650, true, false, 50}},
         t_signalgap::Interruption},
        {"a dropout shorter than the minimum",
         400,
         {{0, true, false, 50}, {250, false, false, 250}, {350, true, false, 350}},
         t_signalgap::Dropout},
        {"line noise: bytes kept coming, none made a frame",
         400,
         {{0, true, false, 50}, {250, false, false, 60}, {900, true, false, 60}},
         t_signalgap::Dropout},
        {"minimum 0: every gap counts",
         0,
         {{0, true, false, 50}, {0, false, false, 0}, {0, true, false, 0}},
         t_signalgap::Interruption},
        {"the first reading ends no gap",
         400,
         {{0, false, false, 0}, {900, true, false, 900}},
         t_signalgap::Signal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t_signalgap gap;
        t_signalgap::Verdict verdict = t_signalgap::Signal;
        for (const Event& e : c.events)
            verdict = gap.Observe(e.ms, e.reading, e.frameWithout, e.quiet, c.minimum);
        EXPECT_EQ(verdict, c.last);
        EXPECT_EQ(gap.InterruptionSeen(), c.last == t_signalgap::Interruption);
        if (c.last == t_signalgap::Interruption) {
            EXPECT_EQ(gap.InterruptionEnd(), c.events.back().ms);
        }
    }
}

TEST(SignalGap, TheGapRunsFromTheLastReadingBeforeIt) {
    t_signalgap gap;
    gap.Observe(1000, true, false, 50, 400);
    gap.Observe(1200, false, false, 200, 400); // the sensor's timeout noticed the silence
    EXPECT_TRUE(gap.Open());
    EXPECT_EQ(gap.GapStart(), 1000u);
    // 420 ms from the last reading, though only 220 ms after the timeout.
    EXPECT_EQ(gap.Observe(1420, true, false, 420, 400), t_signalgap::Interruption);
    EXPECT_FALSE(gap.Open());
}

} // namespace
