#pragma once

namespace platform {

// Acoustic signals. Implementations must never block for long or fail: a measurement goes on
// whether or not a sound device exists.
class Tone {
public:
    virtual ~Tone() = default;
    virtual void play(int frequencyHz, int durationMs) = 0;
    virtual void beep() = 0;
};

} // namespace platform
