#include "base/progress.h"

namespace {
ProgressCallback& slot() {
    static ProgressCallback callback;
    return callback;
}
} // namespace

void RegisterProgressCallback(ProgressCallback callback) {
    slot() = std::move(callback);
}

int ReportProgress(const void* sender, int code, std::uint32_t& range, double f, double s,
                   int hook) {
    const ProgressCallback& callback = slot();
    return callback ? callback(sender, code, range, f, s, hook) : -1;
}
