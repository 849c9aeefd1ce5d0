#include "acquisition/signalgap.h"

#include "platform/clock.h"

#include <algorithm>

t_signalgap::Verdict t_signalgap::Observe(std::uint32_t nowMs, bool hasReading,
                                          bool frameWithoutReading, std::uint32_t longestQuietMs,
                                          std::uint32_t minimumMs) {
    if (!hasReading) {
        if (!open_) {
            open_ = true;
            start_ = readingSeen_ ? lastReading_ : nowMs;
            blocked_ = false;
            quiet_ = 0;
        }
        blocked_ = blocked_ || frameWithoutReading;
        quiet_ = std::max(quiet_, longestQuietMs);
        return Gap;
    }
    const bool first = !readingSeen_;
    readingSeen_ = true;
    lastReading_ = nowMs;
    if (!open_) return Signal;
    open_ = false;
    // Without a reading before it, the gap may have been the instrument starting up.
    if (first) return Signal;
    quiet_ = std::max(quiet_, longestQuietMs);
    const bool long_enough = platform::elapsedMs(start_, nowMs) >= minimumMs;
    if (!long_enough || !(blocked_ || quiet_ >= minimumMs)) return Dropout;
    interruptionSeen_ = true;
    interruptionEnd_ = nowMs;
    return Interruption;
}

void t_signalgap::Reset() {
    *this = t_signalgap();
}
