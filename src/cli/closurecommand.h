#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// kiv closure FILE1.ASC … FILEM.ASC [--channel X|Y] [--json] [--out F.pdf|F.csv]
// [--store-polygon NAME]: the table's and the polygon's errors separated from M set-ups of one
// template, each with another polygon surface at the first position. Returns the exit code.
int RunClosure(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
