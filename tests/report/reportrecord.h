#pragma once
#include "data/kivdaten.h"
#include "support/channelfixture.h"

#include <functional>
#include <memory>
#include <optional>

// A record measured after `measurementTemplate` whose readings are reading(cycle, position,
// direction) in seconds of arc — none where it gives none — evaluated under `standard`.
using ReadingSource = std::function<std::optional<double>(int cycle, int position, int direction)>;

inline std::unique_ptr<t_kivdaten> MeasuredRecord(const t_kivvorlage& measurementTemplate,
                                                  const ReadingSource& reading,
                                                  int standard = t_kivscandaten::VDI3441) {
    auto record = std::make_unique<t_kivdaten>();
    record->Prepare(t_kivdaten::PrepareKind::NewMeasurement, 0, &measurementTemplate);
    for (int channel : {t_kivdaten::ChannelNumber::X, t_kivdaten::ChannelNumber::Y}) {
        const t_kivscandaten& c = *record->Channel(channel);
        if (!c.active) continue;
        for (int k = 1; k <= c.Count(t_kivscandaten::CountKind::Cycles); ++k)
            for (int p = 1; p <= c.Count(t_kivscandaten::CountKind::Positions); ++p)
                for (int d = 0; d < (c.bidirectional ? 2 : 1); ++d)
                    if (const auto v = reading(k, p, d))
                        record->ReadingCell(channel, k, d, p)->Store(*v);
    }
    record->SetParameter(t_kivdaten::ParameterKind::Standard, standard);
    return record;
}

// Three positions (0°, 10°, 20°), two cycles, both directions, on channel X. Readings chosen so
// that every result is easy to follow by hand:
//   position 1: up 1 and 3, down 0 and 2   (means 2 and 1, s = √2 both ways)
//   position 2: 2 throughout               (s = 0)
//   position 3: up -1 and -3, down 1 and 1 (means -2 and 1, s = √2 up, 0 down)
inline std::unique_ptr<t_kivdaten> ThreeByTwoRecord(int standard = t_kivscandaten::VDI3441) {
    static const double up[2][3] = {{1, 2, -1}, {3, 2, -3}};
    static const double down[2][3] = {{0, 2, 1}, {2, 2, 1}};
    return MeasuredRecord(
        ChannelTemplate(3, 2),
        [](int k, int p, int d) -> std::optional<double> {
            return d == 0 ? up[k - 1][p - 1] : down[k - 1][p - 1];
        },
        standard);
}
