// Any bytes from the serial line into an ELCOMAT of any model (the first byte picks it): frames
// of the byte protocols and text lines, split anywhere, with noise between them. Beyond what
// the sanitizers catch, it traps when a channel shows a value that is not a number.
#include "acquisition/elcomat.h"
#include "acquisition/sensordaten.h"
#include "platform/fake/fakeservices.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::fake::FakeServices fake;
    static const bool installed = (platform::install(&fake), true);
    (void)installed;
    if (size == 0) return 0;
    t_elcomat sensor(data[0] % 16, false);
    for (std::size_t i = 1; i < size; ++i)
        sensor.Feed(data[i]);
    for (int channel : {1, 2})
        if (const t_sensordaten* c = sensor.Channel(channel); c && !std::isfinite(c->Mean()))
            __builtin_trap();
    return 0;
}
