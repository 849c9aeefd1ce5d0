// Feeds arbitrary bytes to EvaluateFormula. Beyond what the sanitizers catch, it traps when a
// result breaks the promises callers rely on: a known code, a finite value on success, a
// position inside the buffer, and the same answer twice.
#include "records/formula.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool KnownCode(int code) {
    return (code >= kFormulaNotEnclosed && code <= kFormulaOk) ||
           (code >= kFormulaNotFinite && code <= kFormulaDivisionByZero);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double value = -1;
    int position = -1;
    const int code = EvaluateFormula(text, value, position);

    if (!KnownCode(code)) __builtin_trap();
    if (position < 0 || position >= kFormulaBufferSize) __builtin_trap();
    if (code == kFormulaOk && (!std::isfinite(value) || position != 0)) __builtin_trap();
    if (code != kFormulaOk && value != 0) __builtin_trap();
    if (code <= kFormulaDivisionByZero && position != 0) __builtin_trap();

    double again = -1;
    int againPosition = -1;
    if (EvaluateFormula(text, again, againPosition) != code || againPosition != position ||
        (code == kFormulaOk && again != value)) {
        __builtin_trap();
    }
    return 0;
}
