#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devsim/instrument.h"
#include "devsim/table.h"

// The simulator's command line: which instrument, how it behaves, and the rotary table in front
// of it. One table of options holds each option's name, what follows it, how it is stored and
// its lines of the usage text, so that the parser and the help cannot drift apart.

namespace devsim {

struct Options {
    InstrumentSettings instrument;
    double rate = 0.0; // 0: the instrument's default
    double x = 0.0, y = 0.0, noise = 0.0;
    std::uint64_t seed = 1;
    bool overX = false, overY = false;
    double garbage = 0.0;
    NoSignal noSignal = NoSignal::Silence;
    bool strictLine = false;
    bool ignoreStdin = false;
    std::string stepLog; // file for the table's steps on the wall clock; empty: none
    bool table = false;
    bool tableOnGo = false; // the table starts on "go" (or SIGUSR1), not when a reader connects
    TablePlan plan;
    DeviationModel deviation;
};

// What the arguments ask for: help, or a run with these options, or nothing because of `error`.
struct CommandLine {
    Options options;
    bool help = false;
    std::string error; // empty when the arguments make a run (or ask for help)
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help, printed after the error line of a usage error as well.
const std::string& Usage();

// Argument text, shared with the commands read on standard input. A finite number (a leading
// "+" allowed), a whole number, a comma-separated list of numbers, axes named by "x", "y",
// "xy" (or "off"/"none" for neither); nullopt for anything else.
std::optional<double> ToDouble(std::string_view text);
std::optional<long long> ToInteger(std::string_view text);
std::optional<std::vector<double>> ToList(std::string_view text);
std::optional<std::pair<bool, bool>> ToAxes(std::string_view text);

} // namespace devsim
