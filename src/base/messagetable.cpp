#include "base/messagetable.h"

#include <algorithm>
#include <iterator>

namespace {

struct Entry {
    int number;
    const char* text;
};

// Sorted by number; checked by the test suite.
constexpr Entry kTable[] = {
#include "base/messagetexts.inc"
};

} // namespace

std::string_view MessageTableLookup(int number) {
    const auto it = std::lower_bound(std::begin(kTable), std::end(kTable), number,
                                     [](const Entry& e, int n) { return e.number < n; });
    if (it == std::end(kTable) || it->number != number) return {};
    return it->text;
}
