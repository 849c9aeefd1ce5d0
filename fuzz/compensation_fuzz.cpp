// Any measurement as a compensation table: nominal positions and readings from raw bytes (so
// every double there is — 1e60, subnormals, NaN, infinities — reaches the writers), any
// format, direction, sign and FANUC parameters. A table is refused or plain text: a byte that
// is not printable in a table or its notes traps.
#include "data/compensation.h"
#include "data/kivscandaten.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    template <class T> T take() {
        T value{};
        const std::size_t n = size < sizeof(T) ? size : sizeof(T);
        std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
};

void trapUnlessPrintable(const std::string& text) {
    for (unsigned char c : text)
        if (!((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t')) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in{data, size};
    const auto choice = in.take<std::uint8_t>();
    const auto positions = 3 + in.take<std::uint8_t>() % 40;
    const auto cycles = 1 + in.take<std::uint8_t>() % 3;
    CompensationRequest r;
    r.format = static_cast<CompensationFormat>(choice % 6);
    r.direction = (choice & 0x08) ? CompensationDirection::Both : CompensationDirection::Mean;
    r.signGiven = (choice & 0x10) != 0;
    r.sign = (choice & 0x20) ? CompensationSign::Correction : CompensationSign::Deviation;
    r.axis = (choice & 0x40) ? "C1" : "";
    r.source = "fuzz.ASC";
    r.channelName = "X";
    r.detectionUnit = in.take<double>();
    r.magnification = in.take<std::int8_t>();
    r.referencePoint = in.take<std::int8_t>();
    r.axisNumber = in.take<std::int8_t>();
    const bool bidirectional = (choice & 0x80) != 0;
    // Equal steps over a turn unless the bytes say otherwise, so the turn formats get tables.
    const bool ownNominal = (in.take<std::uint8_t>() & 1) != 0;

    t_kivscandaten channel;
    channel.active = true;
    channel.bidirectional = bidirectional;
    channel.Raw().SetSize(2 * cycles + 4, positions, false);
    channel.Configure(nullptr, 0);
    for (int p = 0; p < positions; ++p) {
        const double nominal = ownNominal ? in.take<double>() : p * 360.0 / positions;
        channel.Raw().Cell(0, p)->Store(nominal);
        for (int k = 1; k <= cycles; ++k)
            for (int d = 0; d < (bidirectional ? 2 : 1); ++d)
                channel.CycleColumn(k, d)[p].Store(in.size >= 8 ? in.take<double>()
                                                                : 0.1 * (p + k + d));
    }
    channel.Evaluate(t_kivscandaten::ISO230_2);
    const CompensationResult table = MakeCompensationTable(channel, r);
    trapUnlessPrintable(table.text);
    for (const std::string& note : table.notes)
        trapUnlessPrintable(note);
    if (!table.ok() && !table.text.empty()) std::abort(); // refused means nothing to write
    // Every value that reaches a writer is one it can write: a failed conversion is a fault.
    if (table.error == CompensationError::NumberNotWritten) std::abort();
    (void)CompensationErrorText(table, channel);
    return 0;
}
