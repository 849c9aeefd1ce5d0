#pragma once
#include <cstdint>

// Tells a move of the table from a line fault by the gaps in the watched channel's reading.
// The table blocks the beam while it moves: the instrument falls silent, or sends frames
// without the watched axis. A line fault keeps bytes coming that make no frame. A gap counts
// as an interruption only when it lasted at least the minimum interruption time and either a
// frame without the axis arrived in it or the line was silent for that long; the gap runs
// from the last reading before it to the first one after it; the first reading after Reset
// ends no gap.
class t_signalgap {
public:
    enum Verdict {
        Signal,       // a reading as before
        Gap,          // no reading (the gap began or goes on)
        Interruption, // the reading is back after a gap that counts as a move of the table
        Dropout,      // the reading is back after a gap that does not count
    };

    // One event of the watched channel's sensor at `nowMs`: whether the channel shows a
    // reading, whether the event was a frame without it, and the longest silence of the line
    // since the previous event.
    Verdict Observe(std::uint32_t nowMs, bool hasReading, bool frameWithoutReading,
                    std::uint32_t longestQuietMs, std::uint32_t minimumMs);
    // Forgets everything: the next reading is no end of a gap.
    void Reset();

    bool Open() const { return open_; }
    // A reading has been seen since Reset: an open gap followed a reading.
    bool ReadingSeen() const { return readingSeen_; }
    // Since when the reading has been missing (valid while Open).
    std::uint32_t GapStart() const { return start_; }
    // When the last counted interruption ended (valid when InterruptionSeen).
    std::uint32_t InterruptionEnd() const { return interruptionEnd_; }
    bool InterruptionSeen() const { return interruptionSeen_; }

private:
    bool open_ = false;
    bool readingSeen_ = false;
    bool blocked_ = false;
    bool interruptionSeen_ = false;
    std::uint32_t lastReading_ = 0;
    std::uint32_t start_ = 0;
    std::uint32_t quiet_ = 0;
    std::uint32_t interruptionEnd_ = 0;
};
