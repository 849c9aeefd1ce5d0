#pragma once
#include <cstdint>
#include <functional>

// The global progress hook: long computations report their advance through it, and the main
// window's progress bar follows (at most every 200 ms). Without a registered callback the
// calls cost nothing and return -1.
enum ProgressCode : int {
    pcQueryRange = 1, // range receives the packed current sub-range
    pcNarrow = 2,     // narrow the packed range to F..S
    pcPushNarrow = 3, // range receives the current sub-range, which is then narrowed to F..S
    pcPosition = 4,   // relative position F (0..1)
    pcWholeRange = 5, // whole bar; narrowed to F..S when S > F
};

// (sender, code, packed range (end << 16) + start, F, S, hook) → result
using ProgressCallback = std::function<int(const void* sender, int code, std::uint32_t& range,
                                           double f, double s, int hook)>;

// The owner registers its callback and removes it (empty callback) before it goes.
void RegisterProgressCallback(ProgressCallback callback);

int ReportProgress(const void* sender, int code, std::uint32_t& range, double f = 0.0,
                   double s = 0.0, int hook = 0);

// The progress bar behind the main window's progress callback: a bar from 0 to 1000 with a
// sub-range that nested computations narrow to their share, and a relative position within
// it. Position reports are throttled so that a tight loop does not spend its time painting.
class t_progressbar {
public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 1000;
    static constexpr std::uint32_t kIntervalMs = 200;

    static std::uint32_t Pack(int start, int end) {
        return (static_cast<std::uint32_t>(end) << 16) + static_cast<std::uint32_t>(start);
    }

    int rmin() const { return rmin_; }
    int rmax() const { return rmax_; }
    double rpos() const { return rpos_; }
    // Where the bar stands: rmin + rpos of the sub-range.
    int position() const { return position_; }

    // Out-of-range values are ignored; a new bound puts the position back to its start.
    void SetRmin(int value);
    void SetRmax(int value);
    void SetRpos(double value);

    // Carries out one report (see ProgressCode); true when the bar has moved and must be
    // repainted now. `nowMs` is the program's millisecond clock.
    bool Report(int code, std::uint32_t& range, double f, double s, std::uint32_t nowMs);

private:
    void Narrow(int lo, int hi, double f, double s);

    int rmin_ = kMinimum;
    int rmax_ = kMaximum;
    double rpos_ = 0.0;
    int position_ = kMinimum;
    std::uint32_t lastUpdateMs_ = 0;
};
