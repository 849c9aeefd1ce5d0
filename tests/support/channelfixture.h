#pragma once
#include "data/kivscandaten.h"
#include "support/templatebuilder.h"

// The channel most record tests use: a pitch circle from 0° in steps of 10° over `positions`
// positions and `cycles` cycles, channel X logged in both directions, the linear procedure.
inline TemplateBuilder ChannelTemplate(int positions, int cycles) {
    return TemplateBuilder::PitchCircle(positions, cycles).Step(10);
}
