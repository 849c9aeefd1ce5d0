#include "support/runprogram.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string kTurn = std::string(KIV_FIXTURES) + "/turn-12x1.ASC"; // 12 × 30°
const std::string kArc = std::string(KIV_FIXTURES) + "/rotary-4x2.ASC"; // 0 … 90°

// `kiv compensate` with its own empty configuration folder.
class KivCompensate : public ::testing::Test {
protected:
    ProgramOutput kiv(const std::string& arguments) {
        return RunProgram("KIV_HOME=" + home.Path() + " \"" KIV_PROGRAM "\" compensate " +
                          arguments);
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    TestFolder home;
};

// The same table to a file and to standard output; what its numbers mean is said beside it,
// never inside a table that goes to standard output.
TEST_F(KivCompensate, WritesEachFormatToAFileOrToStandardOutput) {
    const struct {
        const char* options;
        const char* firstLine;
        const char* sign;
    } cases[] = {
        {"--format csv", "position_deg,deviation_mean_arcsec,", "correction = -deviation"},
        {"--format siemens --axis C1", "%_N_AX_EEC_INI", "values: the deviation (actual - target)"},
        // Position 1 is the zero point of the mean: each direction keeps its half of the 0.6″
        // reversal there.
        {"--format linuxcnc --direction both", "0 -0.000083 0.000083\n", "values: the correction"},
        {"--format beckhoff --direction both", "# kiv: Beckhoff", "values: the deviation"},
        {"--format fanuc --detection-unit 0.0001 --magnification 2 --reference-point 100",
         "# kiv: FANUC", "CHECK ON THE MACHINE"},
        {"--format heidenhain --axis C", "BEGIN C.COM MM\nNR ", "values: the deviation"},
        {"--format beckhoff --axis C --axis-number 4", "# kiv: Beckhoff", "kw.ssfk.modulo 1"},
    };
    for (const auto& c : cases) {
        const std::string file = home.File("table.txt");
        const ProgramOutput written = kiv(kTurn + " " + c.options + " --out " + file);
        ASSERT_EQ(written.exitCode, 0) << c.options << "\n" << written.err;
        const std::string table = ReadBytes(file);
        EXPECT_EQ(table.rfind(c.firstLine, 0), 0u) << c.options << "\n" << table;
        EXPECT_TRUE(Has(written.out, c.sign)) << c.options << "\n" << written.out;
        EXPECT_TRUE(Has(written.out, "points written to " + file)) << written.out;
        EXPECT_TRUE(Has(written.out, "measure again")) << written.out;
        // The backlash comes with every table.
        EXPECT_TRUE(Has(written.out, "backlash: ")) << written.out;
        EXPECT_EQ(written.err, "");

        const ProgramOutput printed = kiv(kTurn + " " + c.options);
        ASSERT_EQ(printed.exitCode, 0) << c.options << "\n" << printed.err;
        EXPECT_EQ(printed.out, table) << c.options;
        EXPECT_TRUE(Has(printed.err, c.sign)) << c.options << "\n" << printed.err;
    }
    // The fixture's mean deviation at 90° is 2.0″ from position 1: Siemens takes it as it is,
    // LinuxCNC its negative, in degrees.
    const ProgramOutput siemens = kiv(kTurn + " --format siemens --axis A");
    EXPECT_TRUE(Has(siemens.out, "\n$AA_ENC_COMP[0,3,A]=0.000556\n")) << siemens.out;
    EXPECT_TRUE(Has(siemens.out, "\n$AA_ENC_COMP[0,12,A]=0.000000\n")) << siemens.out;
    const ProgramOutput linuxcnc = kiv(kTurn + " --format linuxcnc");
    EXPECT_TRUE(Has(linuxcnc.out, "\n90 -0.000556 -0.000556\n")) << linuxcnc.out;
    EXPECT_TRUE(Has(linuxcnc.out, "\n360 0.000000 0.000000\n")) << linuxcnc.out;
}

TEST_F(KivCompensate, RefusesWithTheUsualExitCodesAndWritesNothing) {
    const std::string out = home.File("t.txt");
    const struct {
        std::string arguments;
        int exitCode;
        const char* says; // part of the message on standard error
    } cases[] = {
        {kTurn, 2, "usage:"},                             // no --format
        {kTurn + " --format okuma", 2, "unknown format"}, //
        {kTurn + " --format heidenhain", 2, "--axis"},    //
        {kTurn + " --format beckhoff --axis-number 0", 2, "axis number"},
        {kTurn + " --format csv --direction up", 2, "usage:"}, //
        {kTurn + " --format csv --sign plus", 2, "usage:"},    //
        {kTurn + " --format fanuc --magnification 0", 2, "magnification"},
        {kTurn + " --format fanuc --detection-unit x", 2, "detection unit"},
        {kTurn + " --format siemens", 2, "--axis"},
        {kTurn + " --format siemens --axis C1 --direction both", 2, "--direction mean"},
        {kArc + " --format siemens --axis C1", 3, "full turn"},
        {kArc + " --format fanuc", 3, "full turn"},
        {kTurn + " --format csv --channel Y", 3, "channel Y"},
        {home.File("none.ASC") + " --format csv", 3, "none.ASC"},
    };
    for (const auto& c : cases) {
        const ProgramOutput run = kiv(c.arguments + " --out " + out);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, c.says)) << c.arguments << "\n" << run.err;
        EXPECT_EQ(home.Entries(), 0) << c.arguments; // no file, no temporary file
    }
    // A refused table leaves a previous file as it was.
    WriteBytes(out, "previous table\n");
    EXPECT_EQ(kiv(kArc + " --format beckhoff --out " + out).exitCode, 3);
    EXPECT_EQ(ReadBytes(out), "previous table\n");
    // Formats that need no full turn take the arc.
    EXPECT_EQ(kiv(kArc + " --format linuxcnc --out " + out).exitCode, 0);
    EXPECT_EQ(ReadBytes(out).rfind("0 0.000000 0.000000\n30 ", 0), 0u) << ReadBytes(out);

    // The notes follow a table that was written, never one that was not.
    const ProgramOutput unwritable = kiv(kTurn + " --format csv --out " + home.File("no/dir/t"));
    EXPECT_EQ(unwritable.exitCode, 4);
    EXPECT_TRUE(Has(unwritable.err, "no/dir/t")) << unwritable.err;
    EXPECT_EQ(unwritable.out, "");
    const ProgramOutput full =
        RunProgram("KIV_HOME=" + home.Path() + " \"" KIV_PROGRAM "\" compensate " + kTurn +
                   " --format csv > /dev/full");
    EXPECT_EQ(full.exitCode, 4);
    EXPECT_FALSE(Has(full.err, "values:")) << full.err;
}

// Values no controller takes, from a file or from the options: refused with the numbered
// message (exit 3), and nothing written — not a table with bytes of memory in it.
TEST_F(KivCompensate, RefusesValuesNoControllerTakes) {
    std::string turn = ReadBytes(kTurn);
    const std::string huge = "1" + std::string(60, '0');
    const size_t at = turn.find("\n90 #0 #0 #0 2.8 ");
    ASSERT_NE(at, std::string::npos);
    std::string deviation = turn, nominal = turn;
    deviation.replace(at + 13, 3, huge);
    nominal.replace(at + 1, 2, huge);
    const std::string deviationFile = home.File("deviation.ASC"),
                      nominalFile = home.File("nominal.ASC");
    WriteBytes(deviationFile, deviation);
    WriteBytes(nominalFile, nominal);
    const std::string out = home.File("table.txt");
    const struct {
        std::string arguments;
        const char* says;
    } cases[] = {
        {deviationFile + " --format csv", "no controller takes"},
        {deviationFile + " --format linuxcnc", "no controller takes"},
        {nominalFile + " --format csv", "no controller takes"},
        {kTurn + " --format fanuc --detection-unit 1e-300", "beyond the largest number"},
    };
    for (const auto& c : cases) {
        const ProgramOutput run = kiv(c.arguments + " --out " + out);
        EXPECT_EQ(run.exitCode, 3) << c.arguments << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, "message 8128: ")) << run.err;
        EXPECT_TRUE(Has(run.err, c.says)) << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
        const ProgramOutput printed = kiv(c.arguments);
        EXPECT_EQ(printed.exitCode, 3);
        EXPECT_EQ(printed.out, "") << c.arguments;
    }
}

} // namespace
