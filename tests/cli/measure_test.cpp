#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ProgramRun {
    int exitCode;
    std::string out;
};

// Runs `kiv` with the arguments, standard input read from `input` (stderr joined to stdout).
ProgramRun kiv(const std::string& arguments, const std::string& input = "/dev/null") {
    const std::string command = "\"" KIV_PROGRAM "\" " + arguments + " < " + input + " 2>&1";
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

// A fresh configuration folder: a new installation (manual input on the data channels) with
// one template of three pitch-circle positions, one cycle, unidirectional, X only, its own
// corrections all 0.
class KivMeasure : public ::testing::Test {
protected:
    KivMeasure() {
        home = std::filesystem::temp_directory_path() /
               ("kiv-measure-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        std::ofstream(home / "kiv.MVL", std::ios::binary)
            << "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\n"
               "Item0_1=_'Three';''_\r\nItem0_2=0;1;3;0;0;30;1;0;0;0;5;0;0\r\n"
               "Item0_3=__\r\nItem0_4=__\r\nItem0_5=0;30;60;0;0;0;0;0;0\r\n";
        out = (home / "M.ASC").string();
    }
    ~KivMeasure() override { std::filesystem::remove_all(home); }

    // The keys and readings as standard input of `kiv measure`.
    std::string input(const std::string& lines) const {
        const std::filesystem::path file = home / "input.txt";
        std::ofstream(file, std::ios::binary) << lines;
        return file.string();
    }

    std::string measure(const std::string& templateName = "Three") const {
        return "measure --home " + home.string() + " --template " + templateName + " --out " + out +
               " --keys";
    }

    std::filesystem::path home;
    std::string out;
};

TEST_F(KivMeasure, TypedReadingsAreStoredAsTyped) {
    const ProgramRun run =
        kiv(measure() + " --name Sample", input("X 1.5\nF5\nX -2\nF5\nX 0.25\nF5\nF8\n"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("reading step 1 cycle 1 position 1 direction + X 1.5 time "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("reading step 3 cycle 1 position 3 direction + X 0.25 time "),
              std::string::npos)
        << run.out;

    const ProgramRun evaluated = kiv("evaluate --json " + out);
    ASSERT_EQ(evaluated.exitCode, 0) << evaluated.out;
    EXPECT_NE(evaluated.out.find("\"nominal\": [0, 30, 60]"), std::string::npos) << evaluated.out;
    EXPECT_NE(evaluated.out.find("[1.5, -2, 0.25]"), std::string::npos) << evaluated.out;
}

TEST_F(KivMeasure, EndOfInputCancels) {
    const ProgramRun run = kiv(measure(), input("X 1.5\nF5\nX -2\nF5\n"));
    EXPECT_EQ(run.exitCode, 5) << run.out;
    EXPECT_NE(run.out.find("reading step 2 cycle 1 position 2 direction + X -2 time "),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(out));
    // Escape asks, and the default answer cancels.
    const ProgramRun escaped = kiv(measure(), input("X 1\nF5\nESC\nF5\n"));
    EXPECT_EQ(escaped.exitCode, 5) << escaped.out;
    EXPECT_NE(escaped.out.find("message 227: "), std::string::npos) << escaped.out;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(KivMeasure, UsageErrors) {
    EXPECT_EQ(kiv(measure("Unknown")).exitCode, 2);
    EXPECT_EQ(kiv("measure --template Three --keys").exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
