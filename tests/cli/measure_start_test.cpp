// How a measurement starts against a table that runs its own program, and how it ends: kiv can
// only count the table's moves. The rule for every scenario: each stored reading was taken while
// the table dwelt at that reading's step (the simulator's step log and kiv's reading lines on one
// clock), or the run says it is not so — a numbered message, exit 7 and the mark.
#include "support/childprocess.h"
#include "support/elcomat_devsim.h"
#include "support/steplog.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How the operator starts.
enum class Start {
    KeyThenTable,  // F5 takes the first reading at once, then the table program is started
    ArmThenTable,  // armed (start after signal interrupt), the table program some time later
    ArmDuringMove, // the table program runs; F5 while its move into position 1 is under way
};

struct Scenario {
    const char* name;
    Start start;
    const char* begin;       // the table program begins with a "move" into position 1, or a "dwell"
    int exitCode;            // 0 clean, 7 marked
    int message;             // the count message of a marked run
    double tableAfter = 0.0; // ArmThenTable: seconds from arming to the table program's start
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

constexpr int kSteps = 4; // two positions, one cycle there and back
// A reading line printed just after the table left may still come from the dwell's last
// frames: the frame's way through the line and the event loop.
constexpr double kLatency = 0.3;

class StartAndEnd : public ::testing::TestWithParam<Scenario> {};

TEST_P(StartAndEnd, EveryReadingInItsStepOrTheRunIsMarked) {
    const Scenario& s = GetParam();
    TestFolder home;
    const fs::path stepLog = home.File("steps.log");
    const bool dwellFirst = std::string(s.begin) == "dwell";
    ElcomatDevsim table(KIV_DEVSIM, {"elcomat",
                                     "--table",
                                     "--start-on-go",
                                     "--positions",
                                     "2",
                                     "--cycles",
                                     "1",
                                     "--dwell",
                                     "2",
                                     "--move",
                                     "1.2",
                                     "--wait",
                                     "0",
                                     "--begin",
                                     s.begin,
                                     "--sys",
                                     "3,1",
                                     "--scatter",
                                     "0.3",
                                     "--noise",
                                     "0.1",
                                     "--step-log",
                                     stepLog.string()});
    ASSERT_FALSE(table.Path().empty());

    // Fully automatic flow control; "start after signal interrupt" unless the first reading is
    // taken by key. Total time 4 s per position, a gap of 0.4 s or more is a move.
    const bool keyed = s.start == Start::KeyThenTable;
    WriteBytes(home.File("kiv.INI"),
               std::string("[Messablauf]\r\nGlobal-Flags2=") + (keyed ? "12288" : "28672") +
                   "\r\n[Main\\Messablauf]\r\nMesssensoren=1,-1,-1\r\nMesssensorports=1,0,0\r\n"
                   "Messkanaele=1,2,0\r\nMessung-Automatik=-10,10,2,4,0.2,3,0.5,0.2,0.4\r\n"
                   "[Hardware\\Ports]\r\nCOM1=" +
                   table.Path() + "\r\n");
    WriteBytes(home.File("kiv.MVL"), "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'Table';"
                                     "''_\r\nItem0_2=0;1;2;0;0;180;1;0;0;0;3;0;0\r\nItem0_3=__\r\n"
                                     "Item0_4=__\r\n");
    const std::string out = home.File("T.ASC");
    const bool automatic = s.start == Start::ArmThenTable;
    ChildProcess kiv(KIV_PROGRAM,
                     {"measure", "--home", home.Path(), "--template", "Table", "--out", out,
                      automatic ? "--auto" : "--keys"},
                     true);
    ASSERT_TRUE(kiv.Started());

    // The operator, by the output: start keys, the table program, and F8 once the last
    // reading is in (it waits for the check of the count).
    std::string shown;
    bool wrote5 = false, started = false, wrote8 = false;
    const auto begun = Clock::now();
    std::optional<Clock::time_point> armed, moving, running;
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double>(Clock::now() - t).count();
    };
    while (kiv.ReadFor(100, shown) && since(begun) < 90) {
        if (keyed && !wrote5) {
            kiv.Write("F5\n");
            wrote5 = true;
        }
        if (keyed && !started && shown.find("reading step 1 ") != std::string::npos) {
            table.Send("go");
            started = true;
        }
        if (automatic && !armed && shown.find("waiting for the table program") != std::string::npos)
            armed = Clock::now();
        if (automatic && armed && !started && since(*armed) >= s.tableAfter) {
            table.Send("go");
            started = true;
        }
        // The measurement runs (its journal begun) and kiv has seen the table stand.
        if (s.start == Start::ArmDuringMove && !running && fs::exists(home.File("kiv.JRN")))
            running = Clock::now();
        if (s.start == Start::ArmDuringMove && !started && running && since(*running) > 1.5) {
            table.Send("go");
            started = true;
            moving = Clock::now();
        }
        if (moving && !wrote5 && since(*moving) > 0.6) {
            kiv.Write("F5\n"); // the beam has been interrupted for 0.6 s of the 1.2 s move
            wrote5 = true;
        }
        // A keyed run that stopped waits for keys that will not come.
        if (!automatic && shown.find("message 80") != std::string::npos) kiv.CloseInput();
        if (!automatic && !wrote8 &&
            shown.find("reading step " + std::to_string(kSteps) + " ") != std::string::npos) {
            kiv.Write("F8\n");
            wrote8 = true;
        }
    }
    const int exitCode = kiv.Wait(5000);
    std::ostringstream steps;
    steps << std::ifstream(stepLog).rdbuf();
    const std::string report =
        shown + "\nexit " + std::to_string(exitCode) + "\ntable:\n" + steps.str();

    const std::map<int, Dwell> dwells = ReadStepLog(stepLog.string(), dwellFirst);
    const std::regex reading(R"(reading step (\d+) .* at ([0-9.]+))");
    int readings = 0, outside = 0;
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, reading)) continue;
        ++readings;
        const int step = std::stoi(m[1]);
        const double at = std::stod(m[2]);
        const auto dwell = dwells.find(step);
        if (dwell == dwells.end() || at < dwell->second.from || at > dwell->second.to + kLatency)
            ++outside;
    }
    EXPECT_EQ(exitCode, s.exitCode) << report;
    if (s.exitCode == 0) {
        EXPECT_EQ(readings, kSteps) << report;
        EXPECT_EQ(outside, 0) << "every reading in its step\n" << report;
        EXPECT_TRUE(fs::exists(out)) << report;
        EXPECT_EQ(ReadBytes(out).find("Schrittzahl-Warnung"), std::string::npos);
        return;
    }
    // Marked: the numbered message, and the mark wherever the readings are.
    EXPECT_NE(shown.find("message " + std::to_string(s.message) + ":"), std::string::npos)
        << report;
    EXPECT_GT(outside, 0) << "the scenario does shift the readings\n" << report;
    const std::string mark = "Schrittzahl-Warnung=" + std::to_string(s.message) + " ";
    if (fs::exists(out)) {
        EXPECT_NE(ReadBytes(out).find(mark), std::string::npos) << report;
    } else {
        EXPECT_NE(ReadBytes(home.File("kiv.JRN")).find("mark=" + std::to_string(s.message)),
                  std::string::npos)
            << report;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, StartAndEnd,
    ::testing::Values(
        // The first reading by key, then a program that begins with an approach move: every
        // reading would be one step off; the extra step at the end gives it away.
        Scenario{"key_then_approach_move", Start::KeyThenTable, "move", 7, 8021},
        // The same with a table that stands at position 1 and dwells there first: in step.
        Scenario{"key_then_dwell_first", Start::KeyThenTable, "dwell", 0, 0},
        // Armed, and the table program started 20 s later: waits, then every reading in step.
        Scenario{"armed_table_20s_later", Start::ArmThenTable, "move", 0, 0, 20},
        // Armed while the table moves into position 1: its first arrival is step 1.
        Scenario{"armed_during_first_move", Start::ArmDuringMove, "move", 0, 0},
        // Armed, and a program without an approach move: the table stops before the last step.
        Scenario{"armed_table_dwells_first", Start::ArmThenTable, "dwell", 7, 8022, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
