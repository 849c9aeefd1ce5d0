#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// An acoustic signal played on an event of the measurement (a measured value taken or
// refused).
class t_mysound {
public:
    // 0 no sound, 1 single sound, 2 two-channel sound, 3 play sound file.
    std::int16_t mode = 0;
    std::int16_t frequency1 = 800; // Hz, 40..16000
    std::int16_t length1 = 600;    // ms, 0..10000
    std::int16_t frequency2 = 2000;
    std::int16_t length2 = 600;
    std::int16_t pause = 20;    // ms, 0..10000
    std::int16_t intervals = 3; // 1..10 in the dialog
    std::string fileName;

    // Text form: mode;'file name';frequency 1;length 1;frequency 2;length 2;pause;intervals
    // (the file name in apostrophes, an apostrophe inside doubled).
    std::string ToText() const;
    // Needs at least eight items, each readable and in range (mode 0..3, frequencies
    // 40..16000, lengths, pause 0..10000, intervals 0..10); otherwise false and the record
    // keeps its values.
    bool FromText(std::string_view text);

    // Plays the signal through the platform's tone output: per interval a tone of frequency 1
    // for length 1 and, in mode 2, one of frequency 2 for length 2 (a tone with a frequency
    // or length of 0 is left out); every tone but those of the last interval is followed by
    // the pause. The platform's tones do not block, so each tone's length is waited out
    // (dispatching events) before the next one. Mode 3 plays like mode 1: sound files are
    // not played. Returns -1 for mode 0, -2 when a tone has a frequency the platform cannot
    // sound (outside 37..32767 Hz; playing stops there), else 0.
    int PlaySignal() const;

    bool operator==(const t_mysound&) const = default;
};
