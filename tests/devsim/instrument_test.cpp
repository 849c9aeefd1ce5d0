// How the simulated instruments react to the program's commands, and what a blocked beam
// or an over-range axis puts on the line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "devsim/instrument.h"

using namespace devsim;

namespace {

InstrumentSettings Elcomat(int code, bool idle = false) {
    InstrumentSettings s;
    s.model = *ElcomatModelFor(code);
    s.protocol = s.model.text ? Protocol::ElcomatText : Protocol::ElcomatBytes;
    s.resetSeconds = 1.0;
    s.startIdle = idle;
    return s;
}

InstrumentSettings Da400(bool idle = false) {
    InstrumentSettings s;
    s.protocol = Protocol::Da400;
    s.startIdle = idle;
    return s;
}

const std::string kToggle("\x02\x40\x03", 3);
const std::string kByteReset("\x02\x00\x03", 3);

TEST(Instrument, ObeysTheProgramsCommands) {
    // At `time` the bytes arrive (if any); then the instrument talks or not.
    struct Event {
        double time;
        std::string bytes;
        bool talking;
    };
    struct Case {
        const char* what;
        InstrumentSettings settings;
        std::vector<Event> events;
    };
    const std::vector<Case> cases = {
        {"text: stop and start", Elcomat(10), {{0, "", true}, {1, "s\r", false}, {2, "A\r", true}}},
        {"text: reset leaves the output off until A",
         Elcomat(14),
         {{1, "d\r", false}, {1.5, "", false}, {2.5, "", false}, {3, "A\r", true}}},
        {"text: commands during a reset are lost",
         Elcomat(10),
         {{1, "d\r", false}, {1.5, "A\r", false}, {2.5, "", false}}},
        {"text: switched on idle, A starts", Elcomat(10, true), {{0, "", false}, {1, "A\r", true}}},
        {"short-range bytes: 0x40 toggles", Elcomat(6), {{1, kToggle, false}, {2, kToggle, true}}},
        {"short-range bytes: reset resumes by itself",
         Elcomat(1),
         {{1, kByteReset, false}, {1.9, "", false}, {2.1, "", true}}},
        {"long-range bytes take no commands",
         Elcomat(7),
         {{1, kToggle, true}, {2, kByteReset, true}}},
        {"DA 400: XOFF holds, XON releases",
         Da400(),
         {{0, "", true}, {1, "\x13", false}, {2, "C", false}, {3, "\x11", true}}},
        {"DA 400: the program's start sequence after idle",
         Da400(true),
         {{0, "", false}, {1, "\x13", false}, {1.1, "\x11", false}, {1.2, "CC", true}}},
    };
    for (const Case& c : cases) {
        Instrument instrument(c.settings);
        for (const Event& e : c.events) {
            for (const char b : e.bytes)
                instrument.Receive(static_cast<std::uint8_t>(b), e.time);
            EXPECT_EQ(instrument.Talking(e.time), e.talking) << c.what << " at " << e.time;
        }
    }
}

TEST(ReadingModel, BlockedBeamReachesTheLineAsTheProtocolAllows) {
    struct Case {
        const char* what;
        InstrumentSettings settings;
        NoSignal form;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"text, lines without values", Elcomat(10), NoSignal::Frames, "1 000 0.00 0.00\r"},
        {"text, silent", Elcomat(10), NoSignal::Silence, ""},
        {"bytes cannot say no value", Elcomat(6), NoSignal::Frames, ""},
        {"DA 400 cannot say no value", Da400(), NoSignal::Frames, ""},
    };
    for (const Case& c : cases) {
        const Instrument instrument(c.settings);
        for (const bool byCommand : {true, false}) {
            ReadingModel model(5, 6, 0, 1);
            model.SetNoSignal(c.form);
            if (byCommand) model.InterruptBeam(2.0);
            const auto reading = model.Sample(1.0, 0, 0, /*tableMoving=*/!byCommand);
            EXPECT_EQ(reading ? instrument.Frame(*reading) : std::string(), c.expected) << c.what;
        }
    }
    // The beam comes back by itself, and a per-command form overrides the usual one.
    ReadingModel model(5, 6, 0, 1);
    model.InterruptBeam(2.0, NoSignal::Frames);
    EXPECT_TRUE(model.Sample(1.0).has_value());
    const auto back = model.Sample(2.0);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->x.state, AxisState::Value);
}

TEST(ReadingModel, AddsDeviationNoiseAndOverRange) {
    ReadingModel quiet(10, -20, 0, 7);
    const auto r = quiet.Sample(0, 1.5, -0.5);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->x.value, 11.5);
    EXPECT_EQ(r->y.value, -20.5);

    quiet.SetOverRange(false, true);
    const auto over = quiet.Sample(0);
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(over->x.state, AxisState::Value);
    EXPECT_EQ(over->y.state, AxisState::OverRange);
    EXPECT_LT(over->y.value, 0) << "keeps the side the spot left the detector on";

    // The same seed gives the same noise; the noise is there and centred on the value.
    ReadingModel a(0, 0, 2.0, 42), b(0, 0, 2.0, 42);
    double sum = 0, sumSquares = 0;
    constexpr int kSamples = 2000;
    for (int i = 0; i < kSamples; ++i) {
        const double va = a.Sample(0)->x.value;
        ASSERT_EQ(va, b.Sample(0)->x.value);
        sum += va;
        sumSquares += va * va;
    }
    const double mean = sum / kSamples;
    EXPECT_NEAR(mean, 0.0, 0.3);
    EXPECT_NEAR(std::sqrt(sumSquares / kSamples - mean * mean), 2.0, 0.3);
}

} // namespace
