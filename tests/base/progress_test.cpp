#include "base/progress.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressHook, ReportsGoToTheRegisteredCallbackOnly) {
    std::uint32_t range = 7;
    EXPECT_EQ(ReportProgress(nullptr, pcPosition, range, 0.5), -1); // nobody listens
    int seenCode = 0;
    double seenF = 0.0;
    RegisterProgressCallback([&](const void*, int code, std::uint32_t& r, double f, double, int) {
        seenCode = code;
        seenF = f;
        r = 42;
        return 3;
    });
    EXPECT_EQ(ReportProgress(nullptr, pcPosition, range, 0.25), 3);
    EXPECT_EQ(seenCode, pcPosition);
    EXPECT_EQ(seenF, 0.25);
    EXPECT_EQ(range, 42u);
    RegisterProgressCallback({});
    EXPECT_EQ(ReportProgress(nullptr, pcPosition, range), -1);
}

TEST(ProgressBar, NestedComputationsNarrowTheirShareOfTheBar) {
    t_progressbar bar;
    std::uint32_t range = 0;
    bar.Report(pcQueryRange, range, 0, 0, 0);
    EXPECT_EQ(range, t_progressbar::Pack(0, 1000));

    // An outer computation gives its first half to an inner one…
    bar.Report(pcPushNarrow, range, 0.0, 0.5, 0);
    const std::uint32_t outer = range;
    EXPECT_EQ(outer, t_progressbar::Pack(0, 1000));
    EXPECT_EQ(bar.rmin(), 0);
    EXPECT_EQ(bar.rmax(), 500);
    // …which reports its advance inside that half…
    bar.Report(pcPosition, range, 0.5, 0, 1000);
    EXPECT_EQ(bar.position(), 250);
    // …then the outer one takes the second half of its own range, wherever the inner one
    // left the sub-range: both bounds apply although the new start lies above the old end.
    range = outer;
    bar.Report(pcNarrow, range, 0.6, 1.0, 0);
    EXPECT_EQ(bar.rmin(), 600);
    EXPECT_EQ(bar.rmax(), 1000);
    EXPECT_EQ(bar.position(), 600);

    bar.Report(pcWholeRange, range, 0.3, 0.3, 0); // S <= F: the whole bar
    EXPECT_EQ(range, t_progressbar::Pack(0, 1000));
    EXPECT_EQ(bar.rmin(), 0);
    EXPECT_EQ(bar.rmax(), 1000);
    bar.Report(pcWholeRange, range, 0.2, 0.4, 0);
    EXPECT_EQ(bar.rmin(), 200);
    EXPECT_EQ(bar.rmax(), 400);

    // Values outside the bar are ignored, as are unknown codes.
    bar.SetRmin(500);
    bar.SetRmax(1001);
    bar.SetRpos(1.5);
    EXPECT_EQ(bar.rmin(), 200);
    EXPECT_EQ(bar.rmax(), 400);
    EXPECT_FALSE(bar.Report(99, range, 0.5, 0, 100000));
}

TEST(ProgressBar, PositionMovesAtMostEvery200Milliseconds) {
    t_progressbar bar;
    std::uint32_t range = 0;
    std::uint32_t now = 5000;
    EXPECT_TRUE(bar.Report(pcPosition, range, 0.1, 0, now));
    // Four reports within 200 ms: the bar stays.
    for (double f : {0.2, 0.3, 0.4, 0.5}) {
        now += 50;
        EXPECT_FALSE(bar.Report(pcPosition, range, f, 0, now));
    }
    EXPECT_EQ(bar.position(), 100);
    now += 1; // 201 ms after the last move
    EXPECT_TRUE(bar.Report(pcPosition, range, 0.6, 0, now));
    EXPECT_EQ(bar.position(), 600);
    // Across the wrap-around of the millisecond clock.
    t_progressbar wrapped;
    wrapped.Report(pcPosition, range, 0.1, 0, 0xFFFFFF00u);
    EXPECT_FALSE(wrapped.Report(pcPosition, range, 0.2, 0, 0xFFFFFF00u + 150));
    EXPECT_TRUE(wrapped.Report(pcPosition, range, 0.3, 0, 0xFFFFFF00u + 300));
}

} // namespace
