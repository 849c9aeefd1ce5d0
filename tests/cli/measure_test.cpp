#include "support/childprocess.h"
#include "support/runprogram.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct ProgramRun {
    int exitCode;
    std::string out; // standard output, then standard error
};

// Runs `kiv` with the arguments, standard input read from `input`.
ProgramRun kiv(const std::string& arguments, const std::string& input = "/dev/null") {
    const ProgramOutput run = RunProgram("\"" KIV_PROGRAM "\" " + arguments + " < " + input);
    return {run.exitCode, run.out + run.err};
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

// A running `kiv measure` with its standard input and output at hand.
class RunningKiv {
public:
    explicit RunningKiv(const std::vector<std::string>& arguments)
        : child_(KIV_PROGRAM, arguments, true) {}

    void Send(const std::string& lines) { child_.Write(lines); }
    // Reads the output until it holds `text` (true) or 20 s have passed.
    bool WaitFor(const std::string& text) {
        for (int waited = 0; output.find(text) == std::string::npos && waited < 20000; waited += 50)
            if (!child_.ReadFor(50, output)) break;
        return output.find(text) != std::string::npos;
    }
    void Kill() { child_.Signal(SIGKILL); }
    // Sends `signal`, reads the output to its end and returns the exit code.
    int EndWith(int signal) {
        child_.SendSignal(signal);
        for (int waited = 0; waited < 20000 && child_.ReadFor(50, output); waited += 50) {
        }
        return child_.Wait();
    }

    std::string output;

private:
    ChildProcess child_;
};

// The measured values of a file, without the date and time stamps of the run.
std::string readings(const std::filesystem::path& path) {
    std::string text = ReadBytes(path), kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find("zeit=") == std::string::npos && line.find(':') == std::string::npos)
            kept += line + "\n";
    return kept;
}

// Killed after two readings of a bidirectional run, the measurement comes back from its
// journal with both readings and the next step, and ends with the same file as an
// uninterrupted run.
TEST_F(KivMeasure, AKilledMeasurementResumesWithoutLosingAReading) {
    std::ofstream(home / "kiv.MVL", std::ios::binary)
        << "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\n"
           "Item0_1=_'Two';''_\r\nItem0_2=0;1;2;0;0;90;1;0;0;0;1;0;0\r\n"
           "Item0_3=__\r\nItem0_4=__\r\n";
    const std::string keys[] = {"X 1.5\nF5\n", "X -2\nF5\n", "X 0.25\nF5\n", "X 4\nF5\nF8\n"};
    const std::string uninterrupted = (home / "whole.ASC").string();
    ASSERT_EQ(kiv("measure --home " + home.string() + " --template Two --out " + uninterrupted +
                      " --keys",
                  input(keys[0] + keys[1] + keys[2] + keys[3]))
                  .exitCode,
              0);
    const std::filesystem::path journal = home / "kiv.JRN";
    EXPECT_FALSE(std::filesystem::exists(journal)) << "a finished measurement leaves no journal";

    {
        RunningKiv first(
            {"measure", "--home", home.string(), "--template", "Two", "--out", out, "--keys"});
        first.Send(keys[0] + keys[1]);
        ASSERT_TRUE(first.WaitFor("reading step 2 ")) << first.output;
        first.Kill();
    }
    ASSERT_TRUE(std::filesystem::exists(journal));
    EXPECT_FALSE(std::filesystem::exists(out));
    // While it waits, no other measurement may start over it.
    const ProgramRun refused = kiv(measure("Two"), input(keys[0]));
    EXPECT_EQ(refused.exitCode, 2) << refused.out;
    EXPECT_NE(refused.out.find("--resume"), std::string::npos) << refused.out;

    const ProgramRun resumed =
        kiv("measure --resume --home " + home.string() + " --keys", input(keys[2] + keys[3]));
    ASSERT_EQ(resumed.exitCode, 0) << resumed.out;
    EXPECT_NE(resumed.out.find("resumed 2 readings, continuing with step 3 of 4"),
              std::string::npos)
        << resumed.out;
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(readings(out), readings(uninterrupted));
    EXPECT_NE(readings(out).find("1.5"), std::string::npos);

    const ProgramRun nothing = kiv("measure --resume --home " + home.string() + " --keys");
    EXPECT_EQ(nothing.exitCode, 2) << nothing.out;
}

// A configuration without any data channel ends before the measurement with text 150; a
// sensor whose port cannot be opened is reported with its name and the reason.
TEST_F(KivMeasure, SensorInitialisationFailures) {
    std::ofstream(home / "kiv.INI", std::ios::binary)
        << "[Main\\Messablauf]\r\nMesssensoren=1,-1,-1\r\nMesssensorports=1,0,0\r\nMesskanaele=0,0,"
           "0\r\n"
           "[Hardware\\Ports]\r\nCOM1="
        << (home / "no-such-port").string() << "\r\n";
    const ProgramRun run = kiv(measure(), input("F5\n"));
    EXPECT_EQ(run.exitCode, 6) << run.out;
    EXPECT_NE(run.out.find("message 149: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ELCOMAT"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("%s"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(home / "kiv.JRN"));
}

// A measurement ended by a signal (a shutdown, `kill`, Ctrl+C) ends as the other stops do:
// its readings kept in the journal, the operator told how to go on, exit 5, and the folder
// free for the resume. The resume takes the readings up without printing them as taken.
TEST_F(KivMeasure, ASignalStopsTheMeasurementWithItsReadingsKept) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        {
            RunningKiv run({"measure", "--home", home.string(), "--template", "Three", "--out", out,
                            "--keys"});
            run.Send("X 1.5\nF5\n");
            ASSERT_TRUE(run.WaitFor("reading step 1 ")) << run.output;
            EXPECT_EQ(run.EndWith(signal), 5) << run.output;
            EXPECT_NE(run.output.find("kiv: terminated at step 2; the readings taken are kept: "
                                      "continue with kiv measure --resume"),
                      std::string::npos)
                << run.output;
        }
        EXPECT_FALSE(std::filesystem::exists(home / "kiv.lock"));
        ASSERT_TRUE(std::filesystem::exists(home / "kiv.JRN"));

        const ProgramRun resumed = kiv("measure --resume --home " + home.string() + " --keys",
                                       input("X 2\nF5\nX 3\nF5\nF8\n"));
        ASSERT_EQ(resumed.exitCode, 0) << resumed.out;
        EXPECT_EQ(resumed.out.find("reading step 1 "), std::string::npos) << resumed.out;
        EXPECT_NE(resumed.out.find("resumed 1 readings, continuing with step 2 of 3"),
                  std::string::npos)
            << resumed.out;
        EXPECT_NE(resumed.out.find("reading step 3 "), std::string::npos) << resumed.out;
        std::filesystem::remove(out);
    }
}

// A program folder that cannot be written is no instance running elsewhere: it has its own
// message and exit code. (/proc/1 stands for a read-only folder even for root.)
TEST_F(KivMeasure, AFolderThatCannotBeWrittenIsToldApartFromAHeldLock) {
    const ProgramRun run = kiv("measure --home /proc/1 --template Three --out " + out + " --keys");
    EXPECT_EQ(run.exitCode, 8) << run.out;
    EXPECT_NE(run.out.find("The program folder /proc/1/ cannot be written."), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("already running"), std::string::npos) << run.out;

    RunningKiv holder(
        {"measure", "--home", home.string(), "--template", "Three", "--out", out, "--keys"});
    for (int waited = 0; waited < 20000 && !std::filesystem::exists(home / "kiv.JRN"); waited += 50)
        ::usleep(50000); // the journal is written after the lock is taken
    ASSERT_TRUE(std::filesystem::exists(home / "kiv.lock"));
    const ProgramRun second = kiv(measure());
    EXPECT_EQ(second.exitCode, 2) << second.out;
    EXPECT_NE(second.out.find("already running"), std::string::npos) << second.out;
}

} // namespace
