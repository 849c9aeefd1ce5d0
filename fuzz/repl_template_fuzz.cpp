// Feeds arbitrary template text to repl_template on a list with an entry of every kind the
// program uses (texts, numbers with and without value, an indexed number, times, a table).
// Beyond what the sanitizers catch, it traps when a run is not repeatable or leaves the list
// changed: the same template must give the same record and the same errors twice.
#include "fuzzsupport.h"
#include "records/protocolentrylist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Fixture {
    std::string text = "Rotary table";
    double number = -1.25;
    double time = 46000.3425;
    std::vector<std::string> rows{"one", "two", "three"};
    t_protocoleditorentrylist list{2};

    Fixture() {
        list.AddTextEntry("@X@", "S", 0, 0, &text);
        list.AddTextEntry("@N@", "D", 0, 0, &number);
        list.AddTextEntry("@M@", "D", 0, 0, {});
        list.AddTextEntry("@T@", "E", 0, 0, &rows);
        list.AddTextEntry("@EMPTY@", "E", 0, 0, {});
        list.AddTextEntry("@DATE@", "V", 0, 0, &time);
        list.AddTextEntry("@TIME@", "U", 0, 0, &time);
        list.AddTextEntry("@s@", "s", 0, 0, t_protocolentry::TextSource([] {
                              return std::optional<std::string>("-");
                          }));
        list.AddTextEntry("@P[0]@", "D", 0, 0, {});
        list.OnValue = [](const t_protocolentry& entry, std::optional<std::string>& value) {
            if (entry.BareName() == "P" && entry.indexI >= 1 && entry.indexI <= 4)
                value = std::to_string(entry.indexI * 30 - 45);
        };
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    if (size == 0) return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> first = FuzzLines(text), second = first;
    const std::vector<FormulaError> errors =
        fixture.list.repl_template(first, nullptr, 0, separator);
    if (fixture.list.maxTableLines != 2) __builtin_trap();
    for (const FormulaError& e : errors)
        if (e.code < -4 || e.code > -1 || e.line < 1) __builtin_trap();
    const std::vector<FormulaError> again =
        fixture.list.repl_template(second, nullptr, 0, separator);
    if (first != second || again.size() != errors.size()) __builtin_trap();
    return 0;
}
