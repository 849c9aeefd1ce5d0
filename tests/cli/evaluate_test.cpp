#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ProgramRun {
    int exitCode;
    std::string out;
};

// Runs `kiv` with the arguments (stderr joined to stdout) and a configuration folder of its own.
ProgramRun kiv(const std::string& arguments) {
    const std::string command =
        "KIV_HOME=/tmp/kiv-cli-test-home \"" KIV_PROGRAM "\" " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run{-1, {}};
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::string kFixture = std::string(KIV_FIXTURES) + "/rotary-4x2.ASC";

TEST(KivEvaluate, PrintsTheCharacteristicsOfTheStandard) {
    const ProgramRun vdi = kiv("evaluate " + kFixture);
    ASSERT_EQ(vdi.exitCode, 0) << vdi.out;
    EXPECT_NE(vdi.out.find("Standard: VDI/DGQ 3441"), std::string::npos) << vdi.out;
    EXPECT_NE(vdi.out.find("          30       0.283       1.750       0.900       1.697"),
              std::string::npos)
        << vdi.out;
    EXPECT_NE(vdi.out.find("Pa               3.250 sec"), std::string::npos) << vdi.out;
    EXPECT_NE(vdi.out.find("P                5.685 sec"), std::string::npos) << vdi.out;

    const ProgramRun iso = kiv("evaluate --standard iso230-2 " + kFixture);
    ASSERT_EQ(iso.exitCode, 0) << iso.out;
    EXPECT_NE(iso.out.find("E                4.200 sec"), std::string::npos) << iso.out;
    EXPECT_NE(iso.out.find("A                5.049 sec"), std::string::npos) << iso.out;
}

TEST(KivEvaluate, JsonCarriesEveryResult) {
    const ProgramRun json = kiv("evaluate " + kFixture + " --json --standard 2");
    ASSERT_EQ(json.exitCode, 0) << json.out;
    EXPECT_EQ(json.out.rfind("{\"file\": ", 0), 0u);
    EXPECT_NE(json.out.find("\"standard\": 2"), std::string::npos);
    EXPECT_NE(json.out.find("\"nominal\": [0, 30, 60, 90]"), std::string::npos);
    EXPECT_NE(json.out.find("\"DeviationRange\": 3.25"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"109\": [0.95, 1.75, -1.5, 0.3"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"114\": [null, null, null, null]"), std::string::npos);
    EXPECT_NE(json.out.find("\"Y\": {\"active\": false}"), std::string::npos);
}

TEST(KivEvaluate, AHandWrittenFile) {
    const ProgramRun run = kiv("evaluate " + std::string(KIV_FIXTURES) + "/handwritten-3x1.ASC");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Standard: ISO 230-2"), std::string::npos)
        << run.out; // stored in the file
    EXPECT_NE(run.out.find("3 positions, 1 cycle, bidirectional"), std::string::npos) << run.out;
    // No standard deviation of a single reading: " --- ", never a 0 that looks measured.
    EXPECT_NE(run.out.find("         240        ---         ---       -1.000        --- "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("R+ mean           --- \n"), std::string::npos)
        << run.out; // needs two cycles
    EXPECT_NE(run.out.find("E                3.500 sec"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("M                2.500 sec"), std::string::npos) << run.out;
}

TEST(KivEvaluate, ExitCodes) {
    const ProgramRun missing = kiv("evaluate /nonexistent/file.ASC");
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.out.find("Error reading file /nonexistent/file.ASC."), std::string::npos);
    EXPECT_EQ(kiv("evaluate").exitCode, 2);
    EXPECT_EQ(kiv("evaluate " + kFixture + " --standard 4").exitCode, 2);
    // A file that is no measured-value file: the line and what should stand there.
    const ProgramRun other = kiv("evaluate " + std::string(KIV_FIXTURES) + "/../CMakeLists.txt");
    EXPECT_EQ(other.exitCode, 3);
    EXPECT_NE(other.out.find("\nLine 1: the file head: NUVM, version"), std::string::npos)
        << other.out;
}

} // namespace
