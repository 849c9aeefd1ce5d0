#pragma once
#include "data/kivscandaten.h"
#include "templates/kivvorlage.h"

// A template over `positions` positions and `cycles` cycles (pitch circle from 0 in steps of
// 10°) for channel X.
inline t_kivvorlage MakeTemplate(int positions, int cycles, bool bidirectional, int procedure) {
    t_kivvorlage t;
    t.SetValue(0, t_kivvorlage::PitchCircle);
    t.SetValue(1, positions);
    t.SetValue(3, 0);
    t.SetValue(4, 10);
    t.SetValue(5, cycles);
    t.SetValue(6, procedure);
    t.SetFlag(t_kivvorlage::Unidirectional, !bidirectional);
    return t;
}
