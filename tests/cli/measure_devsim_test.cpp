// Fully automatic measurements of `kiv measure --auto` against the simulated rotary table of
// kiv-devsim: the flow control alone takes one reading per step, and the file it writes shows
// the table's deviations.
#include "support/elcomat_devsim.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    return output + "\nexit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n";
}

std::vector<double> numbersAfter(const std::string& text, const std::string& key) {
    std::vector<double> values;
    const size_t at = text.find(key);
    if (at == std::string::npos) return values;
    std::istringstream list(text.substr(at + key.size(), text.find(']', at) - at - key.size()));
    for (std::string item; std::getline(list, item, ',');)
        values.push_back(std::stod(item));
    return values;
}

struct Procedure {
    const char* name;
    int code;
    int positions;
};

void PrintTo(const Procedure& p, std::ostream* os) {
    *os << p.name;
}

class AutomaticMeasurement : public ::testing::TestWithParam<Procedure> {};

constexpr double kDwell = 2.5, kMove = 0.5;
constexpr double kSystematic1 = 3.0, kSystematic2 = 1.0, kReversal = 1.5, kScatter = 0.3;

TEST_P(AutomaticMeasurement, TakesEveryStepAndShowsTheTablesDeviations) {
    const Procedure& p = GetParam();
    const int cycles = 2;
    const double step = 360.0 / p.positions;
    ElcomatDevsim table(KIV_DEVSIM, {"elcomat",     "--table",
                                     "--positions", std::to_string(p.positions),
                                     "--cycles",    std::to_string(cycles),
                                     "--procedure", p.name,
                                     "--dwell",     "2.5",
                                     "--move",      "0.5",
                                     "--wait",      "4",
                                     "--sys",       "3,1",
                                     "--reversal",  "1.5",
                                     "--scatter",   "0.3",
                                     "--settle",    "2,0.2",
                                     "--noise",     "0.1"});
    ASSERT_FALSE(table.Path().empty());

    const std::filesystem::path home =
        std::filesystem::temp_directory_path() /
        ("kiv-auto-" + std::string(p.name) + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    // ELCOMAT on COM1 for X and Y; the flow control starts after the beam was interrupted;
    // error bound ±10", deadlock bound 2", total 6 s, waiting 0.2 s, 4 s in the bound, settled
    // for 0.5 s, averaged over 0.2 s; a gap in the signal counts as a move from 0.3 s on.
    std::ofstream(home / "kiv.INI", std::ios::binary)
        << "[Messablauf]\r\nGlobal-Flags2=16384\r\n"
           "[Main\\Messablauf]\r\nMesssensoren=1,-1,-1\r\nMesssensorports=1,0,0\r\nMesskanaele=1,2,"
           "0\r\n"
           "Messung-Automatik=-10,10,2,6,0.2,4,0.5,0.2,0.3\r\n"
           "[Hardware\\Ports]\r\nCOM1="
        << table.Path() << "\r\n";
    char templateLine[128];
    std::snprintf(templateLine, sizeof templateLine, "Item0_2=0;1;%d;0;0;%.10g;%d;%d;0;0;3;0;0\r\n",
                  p.positions, step, cycles, p.code);
    std::ofstream(home / "kiv.MVL", std::ios::binary)
        << "[Messvorlagen]\r\nCount=1\r\nSelect=0\r\nItem0_1=_'Table';''_\r\n"
        << templateLine << "Item0_3=__\r\nItem0_4=__\r\n";
    const std::string out = (home / "T.ASC").string();

    const std::string measured = run("\"" KIV_PROGRAM "\" measure --home " + home.string() +
                                     " --template Table --out " + out + " --auto");
    ASSERT_NE(measured.find("\nexit 0\n"), std::string::npos) << measured;

    // One reading per step, in the table's rhythm.
    const int steps = p.positions * cycles * 2;
    std::vector<double> times;
    const std::regex line(R"(reading step (\d+) .* time ([0-9.]+))");
    std::istringstream lines(measured);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line)) {
            EXPECT_EQ(std::stoi(m[1]), static_cast<int>(times.size()) + 1) << l;
            times.push_back(std::stod(m[2]));
        }
    }
    ASSERT_EQ(static_cast<int>(times.size()), steps) << measured;
    for (size_t k = 1; k < times.size(); ++k)
        EXPECT_LE(times[k] - times[k - 1], kDwell + kMove + 0.25) << "step " << k + 1;

    // The systematic deviation of each position is the table's, up to the zero point taken at
    // the first reading and the scatter of the visits.
    const std::string evaluated = run("\"" KIV_PROGRAM "\" evaluate --json " + out);
    const std::vector<double> systematic = numbersAfter(evaluated, "\"109\": [");
    ASSERT_EQ(static_cast<int>(systematic.size()), p.positions) << evaluated;
    std::vector<double> difference;
    double mean = 0.0;
    for (int i = 0; i < p.positions; ++i) {
        const double theta = i * step * std::numbers::pi / 180.0;
        const double model = kSystematic1 * std::sin(theta) + kSystematic2 * std::sin(2 * theta);
        difference.push_back(systematic[static_cast<size_t>(i)] - model);
        mean += difference.back() / p.positions;
    }
    const double tolerance = 4.0 * kScatter / std::sqrt(2.0 * cycles) + 0.1;
    for (int i = 0; i < p.positions; ++i)
        EXPECT_NEAR(difference[static_cast<size_t>(i)], mean, tolerance)
            << "position " << i + 1 << "\n"
            << evaluated;
    // Approaching from either side differs by the table's reversal.
    const size_t reversal = evaluated.find("\"ReversalMean\": ");
    ASSERT_NE(reversal, std::string::npos);
    EXPECT_NEAR(std::stod(evaluated.substr(reversal + 16)), kReversal, 0.5);
    std::filesystem::remove_all(home);
}

INSTANTIATE_TEST_SUITE_P(Procedures, AutomaticMeasurement,
                         ::testing::Values(Procedure{"linear", 0, 12}, Procedure{"pilgrim", 1, 6},
                                           Procedure{"pendulum", 2, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
