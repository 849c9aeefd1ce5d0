#include "base/progress.h"

#include <cmath>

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

void t_progressbar::SetRmin(int value) {
    if (value < kMinimum || value > rmax_) return;
    rmin_ = value;
    SetRpos(0.0);
}

void t_progressbar::SetRmax(int value) {
    if (value < rmin_ || value > kMaximum) return;
    rmax_ = value;
    SetRpos(0.0);
}

void t_progressbar::SetRpos(double value) {
    if (!(value >= 0.0 && value <= 1.0)) return;
    rpos_ = value;
    position_ = rmin_ + static_cast<int>(std::lround(value * (rmax_ - rmin_)));
}

void t_progressbar::Narrow(int lo, int hi, double f, double s) {
    const auto at = [lo, hi](double x) {
        return lo + static_cast<int>(std::lround((hi - lo) * x));
    };
    // rmin once more at the end: whichever way the old sub-range lay, both bounds apply.
    SetRmin(at(f));
    SetRmax(at(s));
    SetRmin(at(f));
}

bool t_progressbar::Report(int code, std::uint32_t& range, double f, double s,
                           std::uint32_t nowMs) {
    switch (code) {
    case pcQueryRange:
        range = Pack(rmin_, rmax_);
        return false;
    case pcNarrow:
        Narrow(static_cast<int>(range & 0xffffu), static_cast<int>(range >> 16), f, s);
        return false;
    case pcPushNarrow: {
        range = Pack(rmin_, rmax_);
        Narrow(rmin_, rmax_, f, s);
        return false;
    }
    case pcPosition:
        // Unsigned difference: correct across the wrap-around of the millisecond clock.
        if (nowMs - lastUpdateMs_ <= kIntervalMs) return false;
        SetRpos(f);
        lastUpdateMs_ = nowMs;
        return true;
    case pcWholeRange:
        rmin_ = kMinimum;
        rmax_ = kMaximum;
        SetRpos(0.0);
        range = Pack(rmin_, rmax_);
        if (s > f) Narrow(kMinimum, kMaximum, f, s);
        return false;
    default:
        return false;
    }
}
