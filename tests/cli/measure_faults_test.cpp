// Line faults against `kiv measure --auto` and the simulated rotary table of kiv-devsim. The
// rule for every scenario: each stored reading was taken while the table dwelt at that
// reading's step (the simulator's step log and kiv's reading lines on one clock), or the run
// stopped with exit 5, a numbered message and the journal kept.
#include "support/elcomat_devsim.h"
#include "support/runprogram.h"
#include "support/steplog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What happens to the simulator during the run, counted from the start of a dwell.
enum class Event { None, Dropout, Kill };

struct Scenario {
    const char* name;
    std::vector<std::string> simulator; // options added to the table's
    Event event = Event::None;
    double eventAfter = 0.0; // seconds into the dwell of step 2
    int stopMessage = 0;     // 0: the run must complete
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

constexpr int kPositions = 2;
constexpr int kSteps = kPositions * 2; // one cycle, both directions
// A reading line printed just after the table left may still come from the dwell's last
// frames: the frame's way through the line and the event loop.
constexpr double kLatency = 0.3;
// kiv's times in the journal come from its monotonic millisecond clock, carried over to the
// calendar once per reading.
constexpr double kClockSlack = 0.02;

class LineFaults : public ::testing::TestWithParam<Scenario> {};

TEST_P(LineFaults, EveryReadingFromItsStepOrAStopThatSaysWhy) {
    const Scenario& s = GetParam();
    const fs::path home = fs::temp_directory_path() /
                          ("kiv-faults-" + std::string(s.name) + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const fs::path stepLog = home / "steps.log";

    // The table starts its first move five seconds after kiv opened the line: by then kiv
    // waits for it (a start during the move would miss the first step).
    std::vector<std::string> args{"elcomat",     "--table",
                                  "--positions", "2",
                                  "--cycles",    "1",
                                  "--dwell",     "2",
                                  "--move",      "0.6",
                                  "--wait",      "5",
                                  "--sys",       "3,1",
                                  "--scatter",   "0.3",
                                  "--settle",    "2,0.2",
                                  "--noise",     "0.1",
                                  "--step-log",  stepLog.string()};
    args.insert(args.end(), s.simulator.begin(), s.simulator.end());
    ElcomatDevsim table(KIV_DEVSIM, args);
    ASSERT_FALSE(table.Path().empty());

    // Flow control as in the clean measurement, with a minimum interruption time of 0.4 s:
    // 0.2 s above a dropout and below the table's 0.6 s move, so that a busy machine's
    // delays do not turn the one into the other.
    std::ofstream(home / "kiv.INI", std::ios::binary)
        << "[Messablauf]\r\nGlobal-Flags2=16384\r\n"
           "[Main\\Messablauf]\r\nMesssensoren=1,-1,-1\r\nMesssensorports=1,0,0\r\n"
           "Messkanaele=1,2,0\r\nMessung-Automatik=-10,10,2,6,0.2,4,0.5,0.2,0.4\r\n"
           "[Hardware\\Ports]\r\nCOM1="
        << table.Path() << "\r\n";
    std::ofstream(home / "kiv.MVL", std::ios::binary)
        << "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'Table';''_\r\n"
           "Item0_2=0;1;2;0;0;180;1;0;0;0;3;0;0\r\nItem0_3=__\r\nItem0_4=__\r\n";

    std::atomic<bool> done{false};
    std::thread fault([&] {
        if (s.event == Event::None) return;
        while (!done && ReadStepLog(stepLog.string())[2].from == 0.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::duration<double>(s.eventAfter));
        if (done) return;
        if (s.event == Event::Kill)
            table.Kill();
        else
            table.Send("beam 200 silent");
    });
    const ProgramOutput run =
        RunProgram("\"" KIV_PROGRAM "\" measure --home " + home.string() +
                   " --template Table --out " + (home / "T.ASC").string() + " --auto");
    done = true;
    fault.join();
    std::ostringstream steps;
    steps << std::ifstream(stepLog).rdbuf();
    const std::string shown =
        run.out + run.err + "\nexit " + std::to_string(run.exitCode) + "\ntable:\n" + steps.str();

    const std::map<int, Dwell> dwells = ReadStepLog(stepLog.string());
    const std::regex reading(R"(reading step (\d+) .* at ([0-9.]+))");
    int readings = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, reading)) continue;
        ++readings;
        const int step = std::stoi(m[1]);
        const double at = std::stod(m[2]);
        ASSERT_TRUE(dwells.contains(step)) << line << "\n" << shown;
        EXPECT_GE(at, dwells.at(step).from) << line << "\n" << shown;
        EXPECT_LE(at, dwells.at(step).to + kLatency) << line << "\n" << shown;
    }
    if (s.stopMessage == 0) {
        EXPECT_EQ(run.exitCode, 0) << shown;
        EXPECT_EQ(readings, kSteps) << shown;
        EXPECT_TRUE(fs::exists(home / "T.ASC")) << shown;
    } else {
        EXPECT_EQ(run.exitCode, 5) << shown;
        EXPECT_NE(run.err.find("message " + std::to_string(s.stopMessage) + ":"), std::string::npos)
            << shown;
        EXPECT_TRUE(fs::exists(home / "kiv.JRN")) << shown;
        EXPECT_FALSE(fs::exists(home / "T.ASC")) << shown;
        // The journal kept says when each reading's signal came back and what it averaged:
        // all of it inside the step's dwell.
        std::ifstream journal(home / "kiv.JRN");
        for (std::string line; std::getline(journal, line);) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;)
                w.push_back(word);
            if (w.size() != 16 || w[0] != "R") continue;
            const Dwell& dwell = dwells.at(std::stoi(w[1]));
            EXPECT_GE(std::stod(w[12]), dwell.from - kClockSlack) << line << "\n" << shown;
            EXPECT_GE(std::stod(w[13]), std::stod(w[12])) << line;
            EXPECT_LE(std::stod(w[14]), dwell.to + kClockSlack) << line << "\n" << shown;
        }
    }
    fs::remove_all(home);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, LineFaults,
    ::testing::Values(
        Scenario{"clean", {}}, Scenario{"garbage_seed1", {"--garbage", "0.3", "--seed", "1"}},
        Scenario{"garbage_seed2", {"--garbage", "0.3", "--seed", "2"}},
        Scenario{"garbage_seed3", {"--garbage", "0.3", "--seed", "3"}},
        Scenario{"garbage_seed4", {"--garbage", "0.3", "--seed", "4"}},
        Scenario{"garbage_seed5", {"--garbage", "0.3", "--seed", "5"}},
        Scenario{"dropout_before_reading", {}, Event::Dropout, 0.3},
        Scenario{"dropout_after_reading", {}, Event::Dropout, 1.5},
        Scenario{"frames_without_value", {"--no-signal", "frames"}},
        Scenario{"instrument_gone", {}, Event::Kill, 0.5, 7999},
        Scenario{"over_range", {"--over", "x"}, Event::None, 0, 7994},
        Scenario{"wrong_baud_rate", {"--model", "7", "--strict-line"}, Event::None, 0, 7997}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineFaults, ASensorThatCannotBeOpenedEndsBeforeAJournalExists) {
    const fs::path home = fs::temp_directory_path() / ("kiv-noport-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    std::ofstream(home / "kiv.INI", std::ios::binary)
        << "[Main\\Messablauf]\r\nMesssensoren=1,-1,-1\r\nMesssensorports=1,0,0\r\n"
           "Messkanaele=1,2,0\r\n[Hardware\\Ports]\r\nCOM1="
        << (home / "no-such-terminal").string() << "\r\n";
    std::ofstream(home / "kiv.MVL", std::ios::binary)
        << "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'Table';''_\r\n"
           "Item0_2=0;1;2;0;0;180;1;0;0;0;3;0;0\r\nItem0_3=__\r\nItem0_4=__\r\n";
    const ProgramOutput run =
        RunProgram("\"" KIV_PROGRAM "\" measure --home " + home.string() +
                   " --template Table --out " + (home / "T.ASC").string() + " --auto");
    EXPECT_EQ(run.exitCode, 6) << run.out << run.err;
    EXPECT_NE(run.err.find("message 149"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(home / "kiv.JRN"));
    fs::remove_all(home);
}

} // namespace
