#pragma once
// The records the benchmarks measure with, made in memory.
#include "data/kivdaten.h"
#include "templates/kivvorlage.h"

#include <algorithm>
#include <cmath>
#include <memory>

// A record over `positions` positions and `cycles` cycles (both directions, every reading
// present) on the channels asked for.
inline std::unique_ptr<t_kivdaten> makeRecord(int positions, int cycles, bool bothChannels) {
    auto record = std::make_unique<t_kivdaten>();
    t_kivvorlage t;
    t.SetValue(0, t_kivvorlage::PitchCircle);
    t.SetValue(3, 0);
    t.SetValue(4, 0.01);
    t.SetValue(1, std::min(positions, 100));
    t.SetValue(5, std::min(cycles, 20));
    if (bothChannels) t.SetFlag(t_kivvorlage::LogY, true);
    record->Prepare(3, 0, &t);
    for (int c = 0; c < (bothChannels ? 2 : 1); ++c) {
        t_kivscandaten& channel = *record->Channel(c);
        // Beyond the template's limits the channel is sized directly.
        channel.Raw().SetSize(2 * cycles + 4, positions, false);
        channel.Configure(nullptr, c);
        for (int p = 0; p < positions; ++p) {
            channel.Raw().Cell(0, p)->Store(p * 0.01);
            for (int k = 1; k <= cycles; ++k) {
                channel.CycleColumn(k, 0)[p].Store(std::sin(p * 0.1 + k) * 3.0 + 0.001 * k);
                channel.CycleColumn(k, 1)[p].Store(std::cos(p * 0.1 - k) * 3.0 - 0.002 * k);
            }
        }
    }
    return record;
}
