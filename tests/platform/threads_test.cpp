#include "platform/fake/fakeservices.h"
#include "platform/qt/qtservices.h"
#include "platform/threadperiodictimer.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using platformtest::DeadlockGuard;
using platformtest::dispatchUntil;

// ---- worker thread with hand-over to the window thread ----

TEST(QtWorkerThread, HandsCallsToTheWindowThreadAndGetsTheirResult) {
    DeadlockGuard guard("the hand-over test");
    platform::qt::QtServices services;
    auto worker = services.createWorkerThread();
    std::atomic<int> rounds{0};
    std::atomic<bool> stepOffWindowThread{true};
    std::atomic<bool> callOnWindowThread{true};
    std::atomic<int> lastSeenInWorker{-1};
    int windowCounter = 0; // touched on the window thread only

    ASSERT_TRUE(worker->start(
        [&](platform::WorkerThread& self) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                stepOffWindowThread = false;
            int value = -1;
            const bool ran = self.callOnWindowThread([&] {
                if (QThread::currentThread() != QCoreApplication::instance()->thread())
                    callOnWindowThread = false;
                value = ++windowCounter;
            });
            if (ran) {
                lastSeenInWorker = value;
                ++rounds;
            }
        },
        0, platform::WorkerThread::Priority::Normal));
    EXPECT_TRUE(worker->isRunning());
    ASSERT_TRUE(dispatchUntil(services, [&] { return rounds >= 5; }));
    worker->stop();
    EXPECT_FALSE(worker->isRunning());
    EXPECT_TRUE(stepOffWindowThread);
    EXPECT_TRUE(callOnWindowThread);
    EXPECT_EQ(lastSeenInWorker.load(), windowCounter); // each value came back to the worker

    const int afterStop = windowCounter;
    services.waitDispatching(20);
    EXPECT_EQ(windowCounter, afterStop); // nothing handed over after stop
}

TEST(QtWorkerThread, StopWhileAHandOverIsPendingDoesNotDeadlock) {
    DeadlockGuard guard("stop with a pending hand-over");
    platform::qt::QtServices services;
    auto worker = services.createWorkerThread();
    std::atomic<bool> handingOver{false};
    std::atomic<int> results{0};
    bool ran = false;
    ASSERT_TRUE(worker->start([&](platform::WorkerThread& self) {
        handingOver = true;
        if (!self.callOnWindowThread([&] { ran = true; })) ++results;
    }));
    // The window thread is busy here and dispatches nothing, so the hand-over stays pending.
    while (!handingOver)
        std::this_thread::yield();
    std::this_thread::sleep_for(5ms);
    worker->stop();
    EXPECT_FALSE(worker->isRunning());
    services.waitDispatching(20); // the posted call, if it got posted, now finds the worker stopped
    EXPECT_FALSE(ran);
    EXPECT_EQ(results.load(), 1); // the hand-over reported that it did not run
}

TEST(QtWorkerThread, TheHandedOverCallMayStopAndDestroyItsWorker) {
    DeadlockGuard guard("a worker destroyed by its own hand-over");
    platform::qt::QtServices services;
    auto worker = services.createWorkerThread();
    platform::WorkerThread* raw = worker.get();
    std::atomic<int> refused{0};
    ASSERT_TRUE(worker->start([&](platform::WorkerThread& self) {
        if (!self.callOnWindowThread([&] { worker.reset(); })) ++refused;
    }));
    ASSERT_TRUE(dispatchUntil(services, [&] { return worker == nullptr; }));
    (void)raw;
    EXPECT_EQ(refused.load(), 1); // the worker was released from waiting for the call's end
}

TEST(FakeWorkerThread, StepsRunOnDemandAndHandOversRunAtOnce) {
    platform::fake::FakeServices fake;
    auto worker = fake.createWorkerThread();
    int steps = 0, calls = 0;
    ASSERT_TRUE(worker->start(
        [&](platform::WorkerThread& self) {
            ++steps;
            self.callOnWindowThread([&] { ++calls; });
        },
        2, platform::WorkerThread::Priority::High));
    EXPECT_EQ(steps, 0);
    fake.stepWorkers(3);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(fake.workers().front()->priority(), platform::WorkerThread::Priority::High);
    worker->stop();
    fake.stepWorkers();
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(worker->callOnWindowThread([&] { ++calls; }));
    EXPECT_EQ(calls, 3);
}

// ---- periodic timer thread and critical section ----

TEST(PeriodicSchedule, LatePeriodsAreSkippedNotQueued) {
    using clock = std::chrono::steady_clock;
    const clock::time_point t0{};
    struct Case {
        int dueMs, nowMs, periodMs;
        int nextMs;
        std::uint64_t skipped;
    };
    const Case cases[] = {
        {2, 2, 2, 4, 0}, // the callback took no time
        {2, 3, 2, 4, 0}, // ended before the next period
        {2, 4, 2, 4, 0}, // ended just as the next period came: it is still run
        {2, 5, 2, 6, 1}, // ran over one period
        {2, 7, 2, 8, 2}, // ran over two (4 and 6)
        {10, 1000, 2, 1000, 494},
    };
    for (const Case& c : cases) {
        const auto next = platform::nextPeriodAfter(t0 + std::chrono::milliseconds(c.dueMs),
                                                    t0 + std::chrono::milliseconds(c.nowMs),
                                                    std::chrono::milliseconds(c.periodMs));
        EXPECT_EQ(next.deadline, t0 + std::chrono::milliseconds(c.nextMs))
            << c.dueMs << "/" << c.nowMs;
        EXPECT_EQ(next.skipped, c.skipped) << c.dueMs << "/" << c.nowMs;
    }
}

TEST(ThreadPeriodicTimer, CallbacksNeverOverlapSkipWhileBusyAndMayStopTheTimer) {
    DeadlockGuard guard("the periodic timer");
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> heldSection{true};
    std::atomic<bool> offCallerThread{true};
    std::atomic<bool> release{false};
    const auto caller = std::this_thread::get_id();
    platform::ThreadPeriodicTimer timer; // after what its callback uses, so it goes first
    ASSERT_TRUE(timer.start(2, [&] {
        if (++inside > 1) overlapped = true;
        if (!platform::criticalSection().isHeld()) heldSection = false;
        if (std::this_thread::get_id() == caller) offCallerThread = false;
        const int n = ++calls;
        if (n == 1)
            while (!release)
                std::this_thread::yield(); // runs over many periods
        if (n == 4) timer.stop();          // from the callback: only requests the end
        --inside;
    }));
    while (calls < 1)
        std::this_thread::yield();
    std::this_thread::sleep_for(30ms); // at least 15 periods pass meanwhile
    release = true;
    while (timer.isActive())
        std::this_thread::yield();
    EXPECT_EQ(calls.load(), 4);
    EXPECT_GE(timer.skippedPeriods(), 1u); // the periods missed while busy were dropped
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(heldSection);
    EXPECT_TRUE(offCallerThread);
}

TEST(ThreadPeriodicTimer, SerialisedWithTheCriticalSection) {
    DeadlockGuard guard("the periodic timer against the critical section");
    std::atomic<int> calls{0};
    platform::ThreadPeriodicTimer timer;
    ASSERT_TRUE(timer.start(2, [&] { ++calls; }));
    while (calls < 1)
        std::this_thread::yield();
    {
        std::lock_guard lock(platform::criticalSection());
        std::lock_guard nested(platform::criticalSection()); // the holder may nest its sections
        const std::uint64_t skippedBefore = timer.skippedPeriods();
        const int callsBefore = calls;
        while (timer.skippedPeriods() == skippedBefore)
            std::this_thread::yield();
        EXPECT_EQ(calls.load(), callsBefore); // no callback while the section is held
        timer.stop(); // stopping while holding the section must not wait for a callback
    }
    EXPECT_FALSE(timer.isActive());
    const int afterStop = calls;
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(calls.load(), afterStop);
}

TEST(FakePeriodicTimer, RunsOnTheFakeClockAndSkipsWhileTheSectionIsHeld) {
    platform::fake::FakeServices fake;
    auto timer = fake.createPeriodicTimer();
    int calls = 0;
    std::vector<int> posted;
    ASSERT_TRUE(timer->start(2, [&] {
        ++calls;
        EXPECT_TRUE(platform::criticalSection().isHeld());
        fake.postToWindowThread([&, n = calls] { posted.push_back(n); });
        if (calls == 3) fake.waitDispatching(4); // a callback that waits does not re-enter
    }));
    fake.advance(10);
    EXPECT_EQ(calls, 3); // due at 2, 4 and 6; the one at 6 waits over 8 and 10, both skipped
    EXPECT_EQ(timer->skippedPeriods(), 2u);
    EXPECT_EQ(posted, (std::vector<int>{1, 2, 3}));

    {
        std::lock_guard lock(platform::criticalSection());
        fake.advance(6); // 12, 14 and 16 find the section held
    }
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(timer->skippedPeriods(), 5u);
    fake.advance(2);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(posted, (std::vector<int>{1, 2, 3, 4}));
    timer->stop();
    fake.advance(10);
    EXPECT_EQ(calls, 4);
}

} // namespace
