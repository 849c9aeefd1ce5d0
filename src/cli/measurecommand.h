#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// kiv measure --template NAME --out FILE.ASC [--home DIR] [--name TEXT] [--comment TEXT]
//             [--first-surface N] [--descending] (--keys | --auto)
// A measurement without windows on the configuration of the program folder. With --keys the
// operator's keys and typed readings come from standard input, one command a line. Returns
// the exit code.
int RunMeasure(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
