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

// Texts added on two branches at once land out of order when merged; the lookup would then
// miss them at run time, so the build refuses such a table.
constexpr bool sortedWithoutDuplicates() {
    for (size_t i = 1; i < std::size(kTable); ++i)
        if (kTable[i - 1].number >= kTable[i].number) return false;
    return true;
}
static_assert(sortedWithoutDuplicates(), "message texts must be sorted by number, each once");

} // namespace

std::string_view MessageTableLookup(int number) {
    const auto it = std::lower_bound(std::begin(kTable), std::end(kTable), number,
                                     [](const Entry& e, int n) { return e.number < n; });
    if (it == std::end(kTable) || it->number != number) return {};
    return it->text;
}
