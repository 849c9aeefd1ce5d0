// Any bytes as a record template, filled in with a real rotary-table measurement (every wildcard
// of the record: sample data, times, indexed nominal positions, additional data, formulas),
// as `kiv record` and the document window fill it.
#include "data/kivdaten.h"
#include "fuzzsupport.h"
#include "records/kivprotocolentrylist.h"
#include "records/protokollzusatz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Fixture {
    t_kivdaten record;
    t_protokollzusatz additional;
    Fixture() {
        if (!LoadMeasurement(KIV_FUZZ_FIXTURE, record)) std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    if (size == 0) return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> lines = FuzzLines(text);
    t_kivprotocolentrylist entries(fixture.record, fixture.additional,
                                   fixture.record.RecordLayout1());
    for (const FormulaError& e : entries.repl_template(lines, &fixture.record, 0, separator))
        if (e.line < 1) __builtin_trap();
    return 0;
}
