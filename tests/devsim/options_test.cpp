// The simulator's command line: where each option lands, what a wrong argument is told, and
// that the usage text names every option the parser takes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devsim/options.h"

using namespace devsim;

namespace {

using Args = std::vector<std::string>;

std::string Joined(const Args& args) {
    std::string text;
    for (const auto& a : args)
        text += a + " ";
    return text;
}

struct Good {
    Args args;
    std::function<void(const Options&)> expect;
};

const std::vector<Good>& GoodCases() {
    static const std::vector<Good> cases = {
        {{"elcomat"},
         [](const Options& o) {
             EXPECT_EQ(o.instrument.protocol, Protocol::ElcomatText);
             EXPECT_EQ(o.instrument.model.code, 10);
             EXPECT_EQ(o.rate, 0.0);
             EXPECT_EQ(o.seed, 1u);
             EXPECT_FALSE(o.table);
             // Twelve positions 30 degrees apart, laid out even without --table.
             ASSERT_EQ(o.plan.angles.size(), 12u);
             EXPECT_EQ(o.plan.angles[11], 330.0);
         }},
        {{"elcomat", "--model", "4"},
         [](const Options& o) {
             EXPECT_EQ(o.instrument.protocol, Protocol::ElcomatBytes);
             EXPECT_EQ(o.instrument.model.code, 4);
         }},
        {{"elcomat", "--model=14"},
         [](const Options& o) {
             EXPECT_EQ(o.instrument.protocol, Protocol::ElcomatText);
             EXPECT_EQ(o.instrument.model.code, 14);
         }},
        {{"da400", "--unit", "mrad", "--rate=2.5", "--x", "+1.5", "--y", "-2", "--noise", "0.3"},
         [](const Options& o) {
             EXPECT_EQ(o.instrument.protocol, Protocol::Da400);
             EXPECT_EQ(o.instrument.unit, Da400Unit::Milliradians);
             EXPECT_EQ(o.rate, 2.5);
             EXPECT_EQ(o.x, 1.5);
             EXPECT_EQ(o.y, -2.0);
             EXPECT_EQ(o.noise, 0.3);
         }},
        {{"elcomat", "--seed", "0", "--over", "yx", "--garbage", "1", "--idle", "--reset-ms", "250",
          "--no-signal", "frames", "--strict-line", "--ignore-stdin"},
         [](const Options& o) {
             EXPECT_EQ(o.seed, 0u);
             EXPECT_TRUE(o.overX && o.overY);
             EXPECT_EQ(o.garbage, 1.0);
             EXPECT_TRUE(o.instrument.startIdle);
             EXPECT_EQ(o.instrument.resetSeconds, 0.25);
             EXPECT_EQ(o.noSignal, NoSignal::Frames);
             EXPECT_TRUE(o.strictLine);
             EXPECT_TRUE(o.ignoreStdin);
         }},
        {{"elcomat", "--positions", "4", "--table", "--start", "10", "--cycles", "3", "--direction",
          "uni", "--procedure", "pendulum", "--wait", "0", "--move", "0.5", "--dwell=1"},
         [](const Options& o) {
             EXPECT_TRUE(o.table);
             EXPECT_EQ(o.plan.angles, (std::vector<double>{10, 100, 190, 280}));
             EXPECT_EQ(o.plan.cycles, 3);
             EXPECT_FALSE(o.plan.bidirectional);
             EXPECT_EQ(o.plan.procedure, Procedure::Pendulum);
             EXPECT_EQ(o.plan.wait, 0.0);
             EXPECT_EQ(o.plan.move, 0.5);
             EXPECT_EQ(o.plan.dwell, 1.0);
         }},
        {{"elcomat", "--table", "--step", "15", "--positions", "3", "--procedure", "pilgrim"},
         [](const Options& o) {
             EXPECT_EQ(o.plan.angles, (std::vector<double>{0, 15, 30}));
             EXPECT_EQ(o.plan.procedure, Procedure::QuasiPilgrim);
         }},
        {{"elcomat", "--table", "--angles", "0,90.5,180", "--sys", "1.5", "--reversal", "-2",
          "--scatter", "0.1", "--faces", "1,-1", "--face-shift", "3", "--settle", "3,0.25",
          "--wobble", "0.7"},
         [](const Options& o) {
             EXPECT_EQ(o.plan.angles, (std::vector<double>{0, 90.5, 180}));
             EXPECT_EQ(o.deviation.harmonic1, 1.5);
             EXPECT_EQ(o.deviation.harmonic2, 0.0);
             EXPECT_EQ(o.deviation.reversal, -2.0);
             EXPECT_EQ(o.deviation.scatter, 0.1);
             EXPECT_EQ(o.deviation.faceErrors, (std::vector<double>{1, -1}));
             EXPECT_EQ(o.deviation.faceShift, 3);
             EXPECT_EQ(o.deviation.settleAmplitude, 3.0);
             EXPECT_EQ(o.deviation.settleTime, 0.25);
             EXPECT_EQ(o.deviation.wobble, 0.7);
         }},
        {{"elcomat", "--table", "--sys=1,2", "--settle", "4"},
         [](const Options& o) {
             EXPECT_EQ(o.deviation.harmonic2, 2.0);
             EXPECT_EQ(o.deviation.settleAmplitude, 4.0);
             EXPECT_EQ(o.deviation.settleTime, 0.5); // the time constant keeps its default
         }},
    };
    return cases;
}

TEST(CommandLine, StoresEachOptionWhereTheSimulatorReadsIt) {
    for (const auto& c : GoodCases()) {
        SCOPED_TRACE(Joined(c.args));
        const CommandLine line = ParseCommandLine(c.args);
        ASSERT_EQ(line.error, "");
        EXPECT_FALSE(line.help);
        c.expect(line.options);
    }
}

TEST(CommandLine, HelpAnywhereWinsOverEverythingElse) {
    for (const Args& args : {Args{"--help"}, Args{"elcomat", "-h"}, Args{"th", "--x", "--help"}}) {
        const CommandLine line = ParseCommandLine(args);
        EXPECT_TRUE(line.help) << Joined(args);
        EXPECT_EQ(line.error, "") << Joined(args);
    }
}

TEST(CommandLine, NamesWhatIsWrongWithTheFirstBadArgument) {
    const struct {
        Args args;
        const char* error;
    } cases[] = {
        {{}, "name the instrument: elcomat or da400"},
        {{"th"}, "unknown instrument 'th' (elcomat or da400)"},
        {{"elcomat", "--bogus=1"}, "unknown option '--bogus=1'"},
        {{"elcomat", "x"}, "unknown option 'x'"},
        {{"elcomat", "--rate", "0", "--bogus"}, "--rate must be above 0"},
        // Instrument options.
        {{"elcomat", "--model", "5"}, "--model must be 1, 4, 6, 7, 10 or 14"},
        {{"elcomat", "--model"}, "--model must be 1, 4, 6, 7, 10 or 14"},
        {{"da400", "--model", "4"}, "--model is for the elcomat"},
        {{"elcomat", "--model", "4", "--unit", "mrad"}, "--unit is for the da400"},
        {{"da400", "--unit", "rad"}, "--unit must be arcsec or mrad"},
        {{"elcomat", "--rate", "fast"}, "--rate needs a number"},
        {{"elcomat", "--x"}, "--x needs a number"},
        {{"elcomat", "--y=inf"}, "--y needs a number"},
        {{"elcomat", "--noise", "-1"}, "--noise must not be negative"},
        {{"elcomat", "--seed", "-1"}, "--seed needs a number from 0 on"},
        {{"elcomat", "--over", "z"}, "--over must be x, y or xy"},
        {{"elcomat", "--garbage", "1.5"}, "--garbage is a probability, 0 to 1"},
        {{"elcomat", "--idle=yes"}, "--idle takes no value"},
        {{"elcomat", "--no-signal"}, "--no-signal must be silence or frames"},
        // Table options.
        {{"elcomat", "--positions", "4"}, "table options need --table"},
        {{"elcomat", "--table", "--positions", "2.5"},
         "--positions must be a whole number up to 7280"},
        {{"elcomat", "--table", "--positions", "7281"},
         "--positions must be a whole number up to 7280"},
        {{"elcomat", "--table", "--cycles", "0"}, "--cycles must be above 0"},
        {{"elcomat", "--table", "--cycles", "1001"}, "--cycles must be a whole number up to 1000"},
        {{"elcomat", "--table", "--direction", "both"}, "--direction must be uni or bi"},
        {{"elcomat", "--table", "--procedure", "spiral"},
         "--procedure must be linear, pilgrim or pendulum"},
        {{"elcomat", "--table", "--wait", "-1"}, "--wait must not be negative"},
        {{"elcomat", "--table", "--move", "0"}, "--move must be above 0"},
        {{"elcomat", "--table", "--angles", "1,,2"},
         "--angles needs a comma-separated list of numbers"},
        {{"elcomat", "--table", "--angles", "1,"},
         "--angles needs a comma-separated list of numbers"},
        {{"elcomat", "--table", "--angles", "0,90", "--step", "5"},
         "--angles replaces --start and --step"},
        {{"elcomat", "--table", "--sys", "1,2,3"}, "--sys needs A1 or A1,A2"},
        {{"elcomat", "--table", "--faces", "a"}, "--faces needs a comma-separated list of numbers"},
        {{"elcomat", "--table", "--settle", "1,0"}, "--settle needs A or A,TAU with TAU above 0"},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.error, c.error) << Joined(c.args);
        EXPECT_FALSE(line.help) << Joined(c.args);
    }
}

TEST(CommandLine, UsageNamesEveryOptionTheParserTakes) {
    const std::string& usage = Usage();
    EXPECT_EQ(usage.rfind("usage: kiv-devsim elcomat", 0), 0u);
    for (const auto& c : GoodCases())
        for (const auto& arg : c.args) {
            if (!arg.starts_with("--")) continue;
            EXPECT_NE(usage.find(arg.substr(0, arg.find('='))), std::string::npos) << arg;
        }
}

} // namespace
