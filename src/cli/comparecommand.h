#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// kiv compare BEFORE.ASC AFTER.ASC [--channel X|Y] [--standard 1|2|3] [--out F.pdf|F.png|F.csv]
// [--size WxH]: two measurements of one axis side by side — before and after a compensation —
// with the verdict whether the table worked, was loaded with the wrong sign or not at all.
// The summary goes to standard output; --out writes the chart page or the CSV as well. A pair
// that cannot be compared is refused (exit 3) and nothing is written; a pair compared exits 0
// whatever the verdict. Returns the exit code.
int RunCompare(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
