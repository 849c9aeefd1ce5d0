// The bytes each simulated instrument puts on the line, and the commands it recognises.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "devsim/frames.h"

using namespace devsim;

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (const int v : values)
        s += static_cast<char>(v);
    return s;
}

Axis V(double value) {
    return {AxisState::Value, value};
}
Axis Over(double sign) {
    return {AxisState::OverRange, sign};
}
const Axis kNone{AxisState::Absent, 0.0};

ElcomatModel Model(int code) {
    const auto model = ElcomatModelFor(code);
    EXPECT_TRUE(model.has_value()) << code;
    return model.value_or(ElcomatModel{});
}

TEST(ElcomatModels, PropertiesFollowTheModelCode) {
    struct Case {
        int code;
        bool twoAxis, fine, text;
        double range;
        int baud;
        bool takesCommands;
    };
    for (const Case& c : std::vector<Case>{{1, false, false, false, 1050, 2400, true},
                                           {6, true, false, false, 1050, 2400, true},
                                           {7, true, false, false, 10000, 2400, false},
                                           {4, true, true, false, 10000, 2400, false},
                                           {10, true, false, true, 10000, 19200, true},
                                           {14, true, true, true, 10000, 19200, true}}) {
        const ElcomatModel m = Model(c.code);
        EXPECT_EQ(m.twoAxis, c.twoAxis) << c.code;
        EXPECT_EQ(m.fine, c.fine) << c.code;
        EXPECT_EQ(m.text, c.text) << c.code;
        EXPECT_EQ(m.range, c.range) << c.code;
        EXPECT_EQ(m.baud, c.baud) << c.code;
        EXPECT_EQ(m.takesCommands, c.takesCommands) << c.code;
    }
    for (const int code : {0, 2, 5, 100})
        EXPECT_FALSE(ElcomatModelFor(code)) << code;
}

TEST(ElcomatByteFrame, EncodesTwosComplementLeastSignificantByteFirst) {
    struct Case {
        const char* what;
        int model;
        Reading reading;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"hundredths", 7, {V(100), V(-100)}, Bytes({2, 0x10, 0x27, 0x00, 0xF0, 0xD8, 0xFF, 3})},
        {"thousandths", 4, {V(10), V(-10)}, Bytes({2, 0x10, 0x27, 0x00, 0xF0, 0xD8, 0xFF, 3})},
        {"one axis", 1, {V(100), V(-100)}, Bytes({2, 0x10, 0x27, 0x00, 3})},
        {"one axis ignores a missing Y", 1, {V(100), kNone}, Bytes({2, 0x10, 0x27, 0x00, 3})},
        {"smallest steps", 7, {V(-0.01), V(0.01)}, Bytes({2, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 3})},
        {"rounds to the step", 6, {V(0.004), V(-0.006)}, Bytes({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 3})},
        {"beyond the long range", 7, {V(10000.01), V(0)}, Bytes({2, 0x41, 0x42, 0x0F, 0, 0, 0, 3})},
        {"beyond the short range", 6, {V(1050.01), V(0)}, Bytes({2, 0x29, 0x9A, 0x01, 0, 0, 0, 3})},
        {"over range", 7, {Over(1), Over(-1)}, Bytes({2, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 3})},
        {"saturates at 24 bits", 7, {V(1e6), V(-1e6)}, Bytes({2, 0xFF, 0xFF, 0x7F, 0, 0, 0x80, 3})},
        {"no X, no frame", 7, {kNone, V(1)}, ""},
        {"no Y, no frame", 6, {V(1), kNone}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElcomatByteFrame(Model(c.model), c.reading), c.expected) << c.what;
}

TEST(ElcomatTextFrame, WritesPresenceDigitAndValues) {
    struct Case {
        const char* what;
        int model;
        Reading reading;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"both", 10, {V(12.5), V(-3.25)}, "1 003 12.50 -3.25\r"},
        {"fine model", 14, {V(12.5), V(-3.25)}, "1 003 12.500 -3.250\r"},
        {"X only", 10, {V(12.5), kNone}, "1 001 12.50 0.00\r"},
        {"Y only", 10, {kNone, V(-3.25)}, "1 002 0.00 -3.25\r"},
        {"no signal", 10, {kNone, kNone}, "1 000 0.00 0.00\r"},
        {"over range beyond 10000", 10, {Over(-1), V(1)}, "1 003 -99999.99 1.00\r"},
        {"longest line", 14, {Over(-1), Over(-1)}, "1 003 -99999.990 -99999.990\r"},
    };
    for (const Case& c : cases) {
        const std::string line = ElcomatTextFrame(Model(c.model), c.reading);
        EXPECT_EQ(line, c.expected) << c.what;
        // The program drops a line that grows past 40 characters before its CR.
        EXPECT_LE(line.size(), 41u) << c.what;
    }
}

TEST(Da400Line, FillsSixCharacterFieldsFromTheEnd) {
    constexpr auto kSec = Da400Unit::ArcSeconds;
    constexpr auto kMrad = Da400Unit::Milliradians;
    struct Case {
        const char* what;
        Da400Unit unit;
        Reading reading;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"milliradians",
         kMrad,
         {V(206.26480624709635), V(-103.13240312354817)},
         "SX1.0000Y-0.500\r"},
        {"seconds of arc", kSec, {V(1), V(-0.5)}, "AX1.0000Y-0.500\r"},
        {"fewer decimals for larger values", kSec, {V(450), V(123.456)}, "AX450.00Y123.46\r"},
        {"rounding that adds a digit", kSec, {V(-400), V(9.99996)}, "AX-400.0Y10.000\r"},
        {"over range, seconds", kSec, {Over(1), Over(-1)}, "AX+$$$.$Y-$$$.$\r"},
        {"over range, milliradians", kMrad, {Over(-1), V(0)}, "SX-$.$$$Y0.0000\r"},
        {"too wide for the field", kSec, {V(123456), V(-1000)}, "AX+$$$.$Y-$$$.$\r"},
        {"Y missing", kSec, {V(1), kNone}, "AX1.0000\r"},
        {"nothing to say", kSec, {kNone, kNone}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Da400Line(c.unit, c.reading), c.expected) << c.what;
}

TEST(CommandDecoder, RecognisesEachProtocolsCommands) {
    struct Case {
        Protocol protocol;
        std::string bytes;
        std::vector<Command> expected;
    };
    using enum Command;
    const std::vector<Case> cases = {
        {Protocol::ElcomatText, "d\rA\rs\r", {Reset, StartOutput, StopOutput}},
        {Protocol::ElcomatText, "A\r\ns\r", {StartOutput, StopOutput}},
        {Protocol::ElcomatText, "x\rdd\r", {Unknown, Unknown}},
        {Protocol::ElcomatText, std::string(41, 'A'), {Unknown}},
        {Protocol::ElcomatBytes, Bytes({2, 0x00, 3, 2, 0x40, 3}), {Reset, ToggleOutput}},
        {Protocol::ElcomatBytes, Bytes({0x55, 2, 0x40, 3}), {Unknown, ToggleOutput}},
        {Protocol::ElcomatBytes, Bytes({2, 0x41, 3, 2, 0x40, 4}), {Unknown, Unknown}},
        {Protocol::Da400, Bytes({0x13, 0x11, 'C', 'c'}), {Xoff, Xon, Continuous, Unknown}},
    };
    for (const Case& c : cases) {
        CommandDecoder decoder(c.protocol);
        std::vector<Command> got;
        for (const char b : c.bytes)
            if (const auto r = decoder.Feed(static_cast<std::uint8_t>(b)))
                got.push_back(r->command);
        EXPECT_EQ(got, c.expected) << DescribeBytes(c.bytes);
    }
}

TEST(DescribeBytes, QuotesPrintableRunsAndShowsTheRestInHex) {
    EXPECT_EQ(DescribeBytes("d\r"), "\"d\" 0x0D");
    EXPECT_EQ(DescribeBytes(Bytes({2, 0x40, 3})), "0x02 \"@\" 0x03");
    EXPECT_EQ(DescribeBytes(Bytes({0x13})), "0x13");
}

} // namespace
