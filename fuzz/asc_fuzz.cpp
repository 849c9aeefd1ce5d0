// Any bytes as a measured-value file: reading, taking it into a record, evaluating it after the
// three standards and writing it again must never crash, hang or read outside a block.
#include "data/kivdaten.h"
#include "values/messwertdatei.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    t_messwertdatei file(false);
    t_textlinereader lines(text);
    if (!file.Read(lines)) return 0;
    std::string written;
    file.Write(written);
    t_kivdaten record;
    if (!record.LoadFile(file)) return 0;
    record.Prepare(2, 0, nullptr);
    for (int standard = 1; standard <= 3; ++standard)
        record.SetParameter(5, standard);
    for (int number : {0, 1}) {
        const t_kivscandaten& channel = *record.Channel(number);
        for (int n = 1; n <= channel.Count(3) && n <= 64; ++n)
            (void)channel.MapIndex(n);
        for (int p = 1; p <= channel.Count(1) && p <= 64; ++p)
            (void)channel.DifferenceValue(1, p, 0);
    }
    std::string again;
    record.BuildFile()->Write(again);
    return 0;
}
