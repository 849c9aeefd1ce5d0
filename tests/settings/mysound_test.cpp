/*
 * Tests t_mysound, a signal setting with a mode, a sound file name, two tones, a pause and a
 * repeat count. ToText and FromText turn it into an eight-item semicolon list and back. PlaySignal
 * sounds it through the installed platform services, which a fake records here.
 */
#include "settings/mysound.h"

#include "platform/fake/fakeservices.h"

#include <gtest/gtest.h>

namespace {

TEST(AcousticSignal, TextFormTravelsWithQuotedFileNames) {
    t_mysound s;
    s.mode = 2;
    // The name holds a quote and a semicolon, so ToText wraps it in single quotes and doubles the
    // inner quote.
    s.fileName = "C:\\T\xf6ne\\O'Brien;1.wav";
    s.frequency1 = 1200;
    s.length1 = 1500;
    s.frequency2 = 40;
    s.length2 = 0;
    s.pause = 10000;
    s.intervals = 10;
    EXPECT_EQ(s.ToText(), "2;'C:\\T\xf6ne\\O''Brien;1.wav';1200;1500;40;0;10000;10");
    t_mysound back;
    ASSERT_TRUE(back.FromText(s.ToText()));
    EXPECT_EQ(back, s);
    // Default values are mode 0, an empty name, 800 for 600, 2000 for 600, pause 20 and 3
    // intervals.
    EXPECT_EQ(t_mysound().ToText(), "0;'';800;600;2000;600;20;3");
}

TEST(AcousticSignal, AnyBadItemRejectsTheWholeText) {
    const char* accepted[] = {
        "1;'';1200;500;2000;600;20;3",
        "3;x.wav;40;0;16000;10000;0;0;extra",
        // A length the dialog accepts (up to 10000 ms) must load again.
        "1;'';800;10000;2000;600;20;3",
    };
    for (const char* text : accepted)
        EXPECT_TRUE(t_mysound().FromText(text)) << text;

    const char* rejected[] = {
        "",
        "1;'';800;600;2000;600;20",     // seven items
        "4;'';800;600;2000;600;20;3",   // mode
        "1;'';39;600;2000;600;20;3",    // frequency 1
        "1;'';800;10001;2000;600;20;3", // length 1
        "1;'';800;600;16001;600;20;3",  // frequency 2
        "1;'';800;600;2000;-1;20;3",    // length 2
        "1;'';800;600;2000;600;20;11",  // intervals
        "1;'';800;6x0;2000;600;20;3",   // unreadable
        "1;'';800.5;600;2000;600;20;3", // not an integer
        "1;'open;800;600;2000;600;20;3",
    };
    // A rejected text must leave every field as it was, so no item may be applied before all are
    // checked.
    for (const char* text : rejected) {
        t_mysound s;
        s.mode = 1;
        s.fileName = "kept";
        const t_mysound before = s;
        EXPECT_FALSE(s.FromText(text)) << text;
        EXPECT_EQ(s, before) << text;
    }
}

class Playing : public ::testing::Test {
protected:
    // PlaySignal plays into the installed fake rather than a real device; TearDown uninstalls it.
    void SetUp() override { platform::install(&fake); }
    void TearDown() override { platform::install(nullptr); }
    platform::fake::FakeServices fake;
};

TEST_F(Playing, TonesIntervalsAndPauses) {
    t_mysound s;
    // Mode 0 plays nothing and returns -1.
    EXPECT_EQ(s.PlaySignal(), -1);
    EXPECT_TRUE(fake.playedTones().empty());

    s.mode = 1;
    s.frequency1 = 1000;
    s.length1 = 100;
    s.pause = 20;
    s.intervals = 3;
    EXPECT_EQ(s.PlaySignal(), 0);
    ASSERT_EQ(fake.playedTones().size(), 3u);
    EXPECT_EQ(fake.playedTones()[2].frequencyHz, 1000);
    // Three intervals of a 100 ms tone and a 20 ms pause wait only after the first two: 2 * (100 +
    // 20) = 240.
    EXPECT_EQ(fake.totalWaitedMs(), 2 * (100 + 20)) << "nothing waits after the last tone";

    // A fresh fake starts its tone list and wait total at zero.
    platform::fake::FakeServices two;
    platform::install(&two);
    s.mode = 2;
    s.frequency2 = 2000;
    s.length2 = 50;
    EXPECT_EQ(s.PlaySignal(), 0);
    ASSERT_EQ(two.playedTones().size(), 6u);
    EXPECT_EQ(two.playedTones()[1].frequencyHz, 2000);
    // Mode 2 plays both tones in each interval, 3 * 2 = 6 tones alternating 1000 and 2000; by the
    // expected total, the last interval adds only the 100 ms of its first tone.
    EXPECT_EQ(two.totalWaitedMs(), 2 * (100 + 20 + 50 + 20) + 100);

    platform::fake::FakeServices silent;
    platform::install(&silent);
    // A second length of 0 leaves out that tone; with 0 intervals nothing plays, yet the result is
    // still 0.
    s.length2 = 0; // left out
    s.intervals = 0;
    EXPECT_EQ(s.PlaySignal(), 0);
    s.intervals = 2;
    s.frequency1 = 20; // below what a tone generator sounds
    // A first frequency of 20 returns -2 before any tone sounds.
    EXPECT_EQ(s.PlaySignal(), -2);
    EXPECT_TRUE(silent.playedTones().empty());
    // silent is destroyed when the body ends, before TearDown runs, so the fixture's fake is
    // installed again.
    platform::install(&fake);
}

} // namespace
