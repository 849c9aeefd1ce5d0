// Any bytes from the serial line into a TH-DA 400: lines of any length, head characters, channel
// letters and number fields of every shape. Beyond what the sanitizers catch, it traps when a
// channel shows a value that is not a number or the line buffer outgrows its limit.
#include "acquisition/sensordaten.h"
#include "acquisition/taylorhobson.h"
#include "platform/fake/fakeservices.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::fake::FakeServices fake;
    static const bool installed = (platform::install(&fake), true);
    (void)installed;
    t_ms_taylorhobson sensor;
    for (std::size_t i = 0; i < size; ++i) {
        sensor.Feed(static_cast<char>(data[i]));
        if (sensor.LineBuffer().size() > t_ms_taylorhobson::kMaxLine) __builtin_trap();
    }
    for (int channel : {1, 2})
        if (const t_sensordaten* c = sensor.Channel(channel); c && !std::isfinite(c->Mean()))
            __builtin_trap();
    return 0;
}
