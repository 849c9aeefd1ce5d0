#include "support/runprogram.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

const std::string kFixture = std::string(KIV_FIXTURES) + "/rotary-4x2.ASC";

// `kiv record` with its own empty configuration folder.
class KivRecord : public ::testing::Test {
protected:
    ProgramOutput kiv(const std::string& arguments) {
        return RunProgram("KIV_HOME=" + home.Path() + " \"" KIV_PROGRAM "\" record " + arguments);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(home.File(name), std::ios::binary) << bytes;
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    TestFolder home;
};

TEST_F(KivRecord, TheStandardTemplateMakesTheRecord) {
    const ProgramOutput run = kiv(kFixture);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Has(run.out, "Sample                  Rotary table RT-400\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Measured-value file     rotary-4x2.ASC\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Started                 11.12.26  08:00:05\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Duration                00:20:35\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "Positioning procedure   Linear procedure  bidirectional\n"))
        << run.out;
    // The degree sign of the template (Windows-1252) reaches the terminal as UTF-8.
    EXPECT_TRUE(Has(run.out, "Angle difference        30.0000\xC2\xB0  (108000.0\")\n")) << run.out;
    // The table of nominal positions ends the record: the rows without positions are dropped.
    const std::string last =
        "    1     0.0000      2    30.0000      3    60.0000      4    90.0000\n";
    ASSERT_GE(run.out.size(), last.size());
    EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last) << run.out;
    // The configuration is read, never written.
    EXPECT_EQ(home.Entries(), 0);

    const ProgramOutput comma = kiv(kFixture + " --decimal-comma");
    EXPECT_TRUE(Has(comma.out, "Angle difference        30,0000\xC2\xB0  (108000,0\")\n"))
        << comma.out;
}

TEST_F(KivRecord, TemplatesFromTheConfigurationAndTheCommandLine) {
    // The measurement names STANDARD.PVL: a copy in the program folder is the one used.
    Write("STANDARD.PVL", "Own: @NAME@ @DATUM,2@\r\n");
    EXPECT_EQ(kiv(kFixture).out, "Own: Rotary table RT-400 11.12.26\n");

    // Formula errors go to stderr, one per line, and the record is still printed.
    Write("errors.PVL", "@(1+,5) @MP_ANZ@\r\n@(1/0)\r\n@(@P[2]@*2,0,1)\r\n");
    const ProgramOutput run =
        kiv(kFixture + " --template " + home.File("errors.PVL") + " --decimal-comma");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "      4\n@(1/0)\n60,0\n");
    EXPECT_EQ(run.err, "kiv record: Invalid formula at row 1. Syntax error.\n"
                       "kiv record: Invalid formula at row 2. Syntax error.\n");
}

TEST_F(KivRecord, TemplatesNamedWithAWindowsPath) {
    // Measurements of earlier installations name their template with a Windows path: its bare
    // name is looked for in the program folder, and the shipped template stands in for its own.
    const std::string fixture = ReadBytes(kFixture);
    const std::string stored = "Protokollvorlage=STANDARD.PVL";
    const size_t at = fixture.find(stored);
    ASSERT_NE(at, std::string::npos);
    auto named = [&](const std::string& path) {
        std::string bytes = fixture;
        bytes.replace(at, stored.size(), "Protokollvorlage=" + path);
        return bytes;
    };

    Write("old.ASC", named("C:\\KIV\\STANDARD.PVL"));
    const ProgramOutput shipped = kiv(home.File("old.ASC"));
    EXPECT_EQ(shipped.exitCode, 0) << shipped.err;
    EXPECT_TRUE(Has(shipped.out, "Sample                  Rotary table RT-400\n")) << shipped.out;

    Write("MINE.PVL", "Mine: @NAME@\r\n");
    Write("old.ASC", named("C:\\KIV\\MINE.PVL"));
    EXPECT_EQ(kiv(home.File("old.ASC")).out, "Mine: Rotary table RT-400\n");
}

TEST_F(KivRecord, ExitCodes) {
    EXPECT_EQ(kiv("").exitCode, 2);
    EXPECT_EQ(kiv(kFixture + " --decimal-comma --decimal-point").exitCode, 2);
    EXPECT_EQ(kiv(kFixture + " --template").exitCode, 2);

    const ProgramOutput missing = kiv("/nonexistent/file.ASC");
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_EQ(missing.err, "Error reading file /nonexistent/file.ASC.\n");
    const ProgramOutput noTemplate = kiv(kFixture + " --template /nonexistent/T.PVL");
    EXPECT_EQ(noTemplate.exitCode, 3);
    EXPECT_EQ(noTemplate.err, "Error reading file /nonexistent/T.PVL.\n");
    EXPECT_EQ(noTemplate.out, "");
}

} // namespace
