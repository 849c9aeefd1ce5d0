#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// kiv report FILE.ASC --out FILE.pdf|FILE.png [--standard N] [--view 0..5] [--size WxH]: the
// report page of a measurement as the document window shows it, painted without a display — a
// PDF of as many A4 pages as it needs, or one picture of the whole page. Returns the exit code.
int RunReport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
