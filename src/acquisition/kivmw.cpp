/*
 * Checks the flow control's parameters, runs its per-reading state machine and keeps the settle
 * window from which a value is released. Watch, SetTimes and Import build a candidate block from
 * Export plus the new values and pass it through Check before taking anything, so refused values
 * leave the old ones in force. Start begins a position. Update turns the clock and the channel's
 * mean into NoValue, Outside, Entered or the total timeout. Evaluate builds on Update: it times
 * the waiting and the in-bound sojourn, feeds readings into a window whose span comes from
 * monotonic minimum and maximum queues, and lets deliver average the last interval once the window
 * has settled.
 */
#include "acquisition/kivmw.h"

#include "acquisition/sensordaten.h"
#include "base/messagetext.h"
#include "base/shellcommand.h"
#include "platform/services.h"

#include <algorithm>
#include <cmath>

// Both clocks start from the same tick, so the 64-bit clock begins at the current tick value and
// then grows only by elapsed milliseconds.
t_kivmw::t_kivmw() {
    lastTick_ = platform::nowMs();
    clockMs_ = lastTick_;
}

int t_kivmw::Check(const Block& b) {
    // Every rule is written so that a parameter that is not a number breaks it.
    if (!(b[BoundMin] < b[BoundMax])) return BoundsNotOrdered;
    // With the default bounds −10 to 10 the width is 20: a deadlock bound of 4 passes, 25 fails,
    // and 0 fails.
    if (!(b[DeadlockBound] > 0.0 && b[DeadlockBound] <= b[BoundMax] - b[BoundMin]))
        return DeadlockBoundRange;
    if (!(b[Interval] > 0.0)) return IntervalNotPositive;
    if (!(b[Interval] < b[DeadlockSojourn])) return IntervalTooLong;
    if (!(b[DeadlockSojourn] < b[BoundSojourn])) return DeadlockSojournTooLong;
    if (!(b[WaitTime] >= 0.0)) return NegativeWaitTime;
    // With the defaults, 2 + 20 = 22 < 30 passes. The magnitude is used, so a negative total
    // (timeouts off) must meet the same rule.
    if (!(b[WaitTime] + b[BoundSojourn] < std::fabs(b[TotalTime]))) return TotalTimeTooShort;
    return Valid;
}

int t_kivmw::CheckMessage(int code) {
    switch (code) {
    case BoundsNotOrdered:
        return 448;
    case DeadlockBoundRange:
        return 449;
    case IntervalTooLong:
        return 451;
    case DeadlockSojournTooLong:
        return 452;
    case TotalTimeTooShort:
        return 454;
    default:
        return 0;
    }
}

int t_kivmw::Watch(t_sensordaten* channel, double boundMin, double boundMax, double deadlockBound) {
    Stop();
    channel_ = channel;
    // Starting from Export checks the new bounds together with the times in force. The channel is
    // taken even when the bounds are refused.
    Block block = Export();
    block[BoundMin] = boundMin;
    block[BoundMax] = boundMax;
    block[DeadlockBound] = deadlockBound;
    const int code = Check(block);
    if (code != Valid) return code;
    boundMin_ = boundMin;
    boundMax_ = boundMax;
    deadlockBound_ = deadlockBound;
    return Valid;
}

int t_kivmw::SetTimes(double interval, double deadlockSojourn, double boundSojourn, double waitTime,
                      double total) {
    Stop();
    Block block = Export();
    block[Interval] = interval;
    block[DeadlockSojourn] = deadlockSojourn;
    block[BoundSojourn] = boundSojourn;
    block[WaitTime] = waitTime;
    block[TotalTime] = total;
    const int code = Check(block);
    if (code != Valid) return code;
    // The sign becomes timeoutsOn_. A zero total cannot get here: boundSojourn > deadlockSojourn >
    // interval > 0 forces |total| > 0, which Update relies on.
    totalTime_ = std::fabs(total);
    timeoutsOn_ = total > 0.0;
    waitTime_ = waitTime;
    boundSojourn_ = boundSojourn;
    deadlockSojourn_ = deadlockSojourn;
    interval_ = interval;
    return Valid;
}

int t_kivmw::Import(const Block& block) {
    const int code = Check(block);
    if (code != Valid) return code;
    // The bound rules involve only bounds and the time rules only times, so once the whole block
    // has passed, neither call can refuse its half.
    Watch(channel_, block[BoundMin], block[BoundMax], block[DeadlockBound]);
    SetTimes(block[Interval], block[DeadlockSojourn], block[BoundSojourn], block[WaitTime],
             block[TotalTime]);
    // A NaN fails the comparison and so becomes 0.
    minInterruption_ = block[MinInterruption] > 0.0 ? block[MinInterruption] : 0.0;
    return Valid;
}

t_kivmw::Block t_kivmw::Export() const {
    Block block{};
    block[BoundMin] = boundMin_;
    block[BoundMax] = boundMax_;
    block[DeadlockBound] = deadlockBound_;
    // The sign carries timeoutsOn_, which SetTimes reads back from it.
    block[TotalTime] = timeoutsOn_ ? totalTime_ : -totalTime_;
    block[WaitTime] = waitTime_;
    block[BoundSojourn] = boundSojourn_;
    block[DeadlockSojourn] = deadlockSojourn_;
    block[Interval] = interval_;
    block[MinInterruption] = minInterruption_;
    return block;
}

void t_kivmw::Start() {
    Stop();
    // The total time counts from this start, not from the last reading of the previous
    // position: the table may have moved for longer than the total time in between.
    now_ = readClock();
    startTime_ = now_;
    // Any state other than Off lets Update run.
    state_ = NoValue;
}

void t_kivmw::Stop() {
    state_ = Off;
    // Update in state Off resets the position's times and empties the settle window.
    Update();
}

void t_kivmw::Interrupt() {
    if (state_ == Off || state_ == Delivered) return;
    clearPoints();
    state_ = Interrupted;
    trace(FormatString("tg0:%8.1f  t:%8.1f  ID:%2d", {startTime_, now_, state_}));
}

int t_kivmw::Update() {
    if (state_ == Off) {
        startTime_ = 0.0;
        enterTime_ = 0.0;
        progress_ = 0.0;
        inBoundTime_ = -waitTime_;
        clearPoints();
        return Off;
    }
    now_ = readClock();
    progress_ = (now_ - startTime_) / totalTime_; // Check keeps totalTime above 0
    if (state_ == Interrupted) return state_;     // the attempt is over; only Start ends it
    const bool hasValue = channel_ && channel_->GetState(t_sensordaten::HasValue);
    mean_ = channel_ ? channel_->Mean() : 0.0;
    // The timeout test comes first, so even a channel without a value times out. std::max keeps
    // any later state, including BoundTimeout, while the mean stays inside. Leaving the bound
    // drops to Outside or NoValue, so a later entry yields Entered again.
    if (progress_ > 1.0 && timeoutsOn_)
        state_ = TotalTimeout;
    else if (!hasValue)
        state_ = NoValue;
    else if (boundMin_ <= mean_ && mean_ <= boundMax_)
        state_ = std::max(state_, static_cast<int>(Entered));
    else
        state_ = Outside;
    return state_;
}

int t_kivmw::Evaluate(double& value, bool switchOff) {
    if (state_ == Off) return -1;
    Update();
    // NoValue, Outside, the timeouts and Interrupted release nothing.
    if (state_ < Entered || state_ > Delivered) {
        trace(
            FormatString("tg0:%8.1f  t:%8.1f  ID:%2d  w:%6.1f", {startTime_, now_, state_, mean_}));
        return -1;
    }
    if (state_ == Entered) { // a new entry into the error bound starts the waiting time afresh
        enterTime_ = now_;
        clearPoints();
        state_ = Waiting;
    }
    // Example: entering at 100.0 s with a 2 s waiting time gives −0.5 at 101.5 s (still waiting,
    // window cleared) and 1.0 at 103.0 s.
    inBoundTime_ = now_ - enterTime_ - waitTime_;
    if (inBoundTime_ < 0.0 || (inBoundTime_ > boundSojourn_ && timeoutsOn_)) {
        clearPoints();
        if (inBoundTime_ > boundSojourn_) state_ = BoundTimeout;
        trace(FormatString("tsw:%8.1f  t:%8.1f  ID:%2d", {enterTime_, inBoundTime_, state_}));
        return -1;
    }

    addPoint(inBoundTime_, mean_);
    state_ = Collecting;
    // Only readings of the last deadlockSojourn seconds stay. At in-bound time 5 with a sojourn of
    // 3, every point at time 2 or earlier goes.
    if (inBoundTime_ > deadlockSojourn_) dropPointsUpTo(inBoundTime_ - deadlockSojourn_);

    int result = -1;
    if (!points_.empty() && pointSpan() <= deadlockBound_) {
        // With a sojourn of 3 and an interval of 1 the state is Settled up to 2 s and SettledLate
        // after that. Release needs more than 3 s, so the window has spanned a full sojourn.
        state_ = deadlockSojourn_ - interval_ >= inBoundTime_ ? Settled : SettledLate;
        if (inBoundTime_ > deadlockSojourn_ && deliver(value)) {
            state_ = Delivered;
            result = 0;
        }
    }
    trace(FormatString("tsw:%8.1f  t:%8.1f  ID:%2d  w:%6.1f  n:%d",
                       {enterTime_, inBoundTime_, state_, mean_, PointCount()}));
    if (result == 0) {
        trace("-----");
        if (switchOff) Stop();
    }
    return result;
}

int t_kivmw::Status(int kind) const {
    // The timeouts read as their last digit: TotalTimeout 11 reads as 1 and BoundTimeout 12 as 2,
    // like NoValue and Outside.
    const int r = state_ % 10;
    switch (kind) {
    case BoundStatus: {
        if (state_ == Off) return 0;
        // A channel without a value is not inside the bound, whatever its empty mean says.
        const bool inside = channel_ && channel_->GetState(t_sensordaten::HasValue) &&
                            boundMin_ <= channel_->Mean() && channel_->Mean() <= boundMax_;
        return inside ? 1 : 2;
    }
    case MeasureStatus:
        return r <= 4 ? 0 : (r == 5 ? 2 : 1);
    case SojournStatus:
        return r == 4 ? 1 : 0;
    case ResultStatus:
        return r == 7 ? 1 : 0;
    default:
        return 0;
    }
}

double t_kivmw::readClock() {
    const std::uint32_t tick = platform::nowMs();
    clockMs_ += platform::elapsedMs(lastTick_, tick);
    lastTick_ = tick;
    return static_cast<double>(clockMs_) / 1000.0;
}

void t_kivmw::clearPoints() {
    points_.clear();
    minima_.clear();
    maxima_.clear();
    // Sequence numbers keep rising across clears, so firstSequence_ again names the next point to
    // be added.
    firstSequence_ = nextSequence_;
}

void t_kivmw::addPoint(double time, double value) {
    // The extreme queues refer to points by sequence number, which lets dropPointsUpTo expire
    // extremes whose point has left the window.
    const std::uint64_t sequence = nextSequence_++;
    points_.push_back({time, value});
    // A reading that is not below a newer one can never again be the window's maximum (and
    // likewise for the minimum), so each queue keeps only the candidates, in order.
    while (!minima_.empty() && minima_.back().value >= value)
        minima_.pop_back();
    minima_.push_back({sequence, value});
    while (!maxima_.empty() && maxima_.back().value <= value)
        maxima_.pop_back();
    maxima_.push_back({sequence, value});
}

void t_kivmw::dropPointsUpTo(double time) {
    // Points arrive in rising in-bound time, so the expired ones are always at the front.
    while (!points_.empty() && points_.front().time <= time) {
        points_.pop_front();
        ++firstSequence_;
    }
    while (!minima_.empty() && minima_.front().sequence < firstSequence_)
        minima_.pop_front();
    while (!maxima_.empty() && maxima_.front().sequence < firstSequence_)
        maxima_.pop_front();
}

double t_kivmw::pointSpan() const {
    // The newest point is always in both queues: only a newer point pops it from the back, and the
    // front is trimmed only below firstSequence_. A non-empty window therefore gives valid fronts.
    return maxima_.front().value - minima_.front().value;
}

bool t_kivmw::deliver(double& value) {
    // The value averages the readings of the last measuring interval plus the one just
    // before it, so that the interval is covered even when readings are sparse.
    const double limit = inBoundTime_ - interval_;
    // The search starts at 1 so that index lo − 1 adds the point just before the limit. Example:
    // times 2.2, 2.7, 3.2, 3.7 with interval 1 give limit 2.7, lo = 1 and first = 0, so four
    // points are averaged. When all points lie before the limit, only the last one is used.
    std::size_t lo = 1, hi = points_.size(); // lowest j ≥ 1 with time ≥ limit, else the count
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (points_[mid].time >= limit)
            hi = mid;
        else
            lo = mid + 1;
    }
    const std::size_t first = lo - 1;
    const bool taken = AccumulateStatistics(statistics_, [&](auto take) {
        for (std::size_t i = first; i < points_.size(); ++i)
            take(points_[i].value, static_cast<int>(i - first + 1));
    });
    if (taken) {
        value = statistics_.mean;
        // Back from the in-bound time of the points to the clock.
        const double base = enterTime_ + waitTime_;
        valueFirst_ = base + points_[first].time;
        valueLast_ = base + points_.back().time;
    }
    return taken;
}

void t_kivmw::trace(const std::string& line) {
    // The line goes out by the address of a member, which stays valid after trace returns.
    traceLine_ = line;
    SendShellCommand(this, scLogLine, 0, &traceLine_);
}
