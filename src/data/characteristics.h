#pragma once
#include <vector>

class t_kivscandaten;

// One characteristic value of a channel as the standard names it, in seconds of arc. A value
// that rests on the scatter of the readings is not shown for a single cycle: it does not exist,
// and the 0 the evaluation leaves would read as a measured figure.
struct CharacteristicValue {
    const char* name;
    double value;
    bool shown;
};

// The characteristic values the document window, `kiv evaluate` and `kiv compare` show for the
// channel: Ps, U, Pa and P for VDI/DGQ 3441 and VDI 2617, R, B, A, E and M for ISO 230-2.
std::vector<CharacteristicValue> CharacteristicValues(const t_kivscandaten& channel, bool iso);
