#pragma once
// The step log of kiv-devsim's table (--step-log): when the table dwelt at each step, on the
// clock of kiv's `reading … at SECONDS` lines.
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

struct Dwell {
    double from = 0.0; // 0: not (yet) reached
    double to = std::numeric_limits<double>::infinity();
};

// Step → its dwell, from the lines "SECONDS move|dwell STEP" and "SECONDS done". A program that
// begins by dwelling (`dwellFirst`) stood at its first step before it was started: that dwell
// reaches back without a limit.
inline std::map<int, Dwell> ReadStepLog(const std::string& file, bool dwellFirst = false) {
    std::map<int, Dwell> dwells;
    std::ifstream in(file);
    int current = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        double t = 0.0;
        std::string what;
        int step = 0;
        words >> t >> what >> step;
        if (current != 0 && (what == "move" || what == "done")) dwells[current].to = t;
        if (what == "dwell") {
            dwells[step].from = t;
            current = step;
        }
    }
    if (dwellFirst) dwells[1].from = -std::numeric_limits<double>::infinity();
    return dwells;
}
