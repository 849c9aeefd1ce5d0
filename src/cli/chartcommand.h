#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// kiv chart FILE.ASC [--channel X|Y] [--standard N] [--view 0..5] --out FILE.png|svg|pdf
// [--size WxH]: the chart of one channel as the document window shows it, painted without a
// display. Returns the exit code.
int RunChart(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
