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
