#pragma once
#include <cstdint>

namespace platform {

// Monotonic millisecond counter. It wraps around after 2^32 ms like the tick counters the
// measuring code was designed for, so differences are taken with unsigned arithmetic.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t milliseconds() const = 0;
};

// Milliseconds from `earlier` to `later`, correct across one wrap-around.
inline std::uint32_t elapsedMs(std::uint32_t earlier, std::uint32_t later) {
    return later - earlier;
}

} // namespace platform
