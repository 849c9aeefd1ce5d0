#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// kiv compensate FILE.ASC --format csv|siemens|linuxcnc|beckhoff|fanuc|heidenhain [--channel X|Y]
// [--direction mean|both] [--sign deviation|correction] [--axis NAME] [--out FILE]
// [--detection-unit DEG] [--magnification N] [--reference-point N]: the compensation table a
// machine controller loads, from the measured deviations of one channel. The table goes to
// FILE or to standard output; what its numbers mean goes to standard output, or to standard
// error when the table takes standard output. Returns the exit code.
int RunCompensate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
