#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// kiv record FILE.ASC [--template T.PVL] [--decimal-comma|--decimal-point]: prints the
// measuring record of a measured-value file, produced from its record template as the
// document window does. Returns the exit code.
int RunRecord(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
