#pragma once
#include "values/statistics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class t_sensordaten;

// The measurement flow control: decides by itself when the reading at a measuring position
// may be taken. After the table has stopped, the mean of one watched channel must come into
// the error bound, stay there through the waiting time and then settle: its span over the
// last deadlockSojourn seconds must stay within the deadlock bound. The value released is the
// mean of the readings of the last measuring interval. A position that takes longer than the
// total measuring time, or longer than boundSojourn in the error bound without settling,
// ends the attempt with a timeout state that the driver reports to the operator.
//
// The measurement process owns one instance and drives it on every reading: Start at a new
// position, then Update and Evaluate per reading, Stop when it gives up. All times are
// seconds on the monotonic platform clock. Per reading the work is (amortised) constant
// apart from the trace line and the averaging of a released value: the settle window keeps
// its span in sliding extremes and reuses its storage once it has grown to its working size.
class t_kivmw {
public:
    enum State : int {
        Off = 0,
        NoValue = 1,       // running, the channel has no value
        Outside = 2,       // running, the mean lies outside the error bound
        Entered = 3,       // the mean has just entered the error bound
        Waiting = 4,       // in the error bound, waiting time running
        Collecting = 5,    // the settle window is not yet within the deadlock bound
        Settled = 6,       // within the deadlock bound, settle window still young
        SettledLate = 7,   // within the deadlock bound, close to the end of the settle window
        Delivered = 8,     // a value was released
        TotalTimeout = 11, // the total measuring time has passed
        BoundTimeout = 12, // longer than boundSojourn in the error bound after the waiting time
        Interrupted = 13,  // the signal was interrupted during the attempt: the table moved
    };

    // Results of Check: 0 or the first rule the parameters break.
    enum CheckCode : int {
        Valid = 0,
        BoundsNotOrdered = -1,       // boundMin < boundMax
        DeadlockBoundRange = -2,     // 0 < deadlockBound ≤ boundMax − boundMin
        IntervalNotPositive = -3,    // interval > 0
        IntervalTooLong = -4,        // interval < deadlockSojourn
        DeadlockSojournTooLong = -5, // deadlockSojourn < boundSojourn
        NegativeWaitTime = -6,       // waitTime ≥ 0
        TotalTimeTooShort = -7,      // waitTime + boundSojourn < |total|
    };

    // The parameter block as the settings keep it (first nine numbers of "Messung-Automatik").
    // A negative total time means "ignore timeouts". The minimum interruption time is the
    // shortest gap in the signal that counts as a move of the table; a block without it (an
    // older configuration) holds 0 there: every gap counts.
    enum BlockIndex : int {
        BoundMin = 0,
        BoundMax,
        DeadlockBound,
        TotalTime,
        WaitTime,
        BoundSojourn,
        DeadlockSojourn,
        Interval,
        MinInterruption,
        BlockSize
    };
    using Block = std::array<double, BlockSize>;

    // Kinds of Status.
    enum StatusKind : int {
        BoundStatus = 0,
        MeasureStatus = 1,
        SojournStatus = 2,
        ResultStatus = 3
    };

    static constexpr double kDefaultBoundMin = -10.0, kDefaultBoundMax = 10.0,
                            kDefaultDeadlockBound = 4.0;
    static constexpr double kDefaultTotalTime = 30.0, kDefaultWaitTime = 2.0,
                            kDefaultBoundSojourn = 20.0;
    static constexpr double kDefaultDeadlockSojourn = 3.0, kDefaultInterval = 1.0;

    t_kivmw();
    t_kivmw(const t_kivmw&) = delete;
    t_kivmw& operator=(const t_kivmw&) = delete;

    // 0 or the CheckCode of the first broken rule. Parameters that are not numbers break the
    // first rule they take part in.
    static int Check(const Block& block);
    // The message text number that explains a Check code to the operator; 0 for codes
    // without a message (−3, −6) and for 0.
    static int CheckMessage(int code);

    // Stops, watches `channel` (not owned; it must outlive the watch or be replaced by
    // Watch(nullptr, …)), and takes the bounds when they pass Check with the current times.
    // Returns 0 or the Check code; refused bounds leave the previous ones in force.
    int Watch(t_sensordaten* channel, double boundMin, double boundMax, double deadlockBound);
    // Stops and takes the times when they pass Check with the current bounds. A positive
    // `total` switches the timeouts on, a negative one off; its magnitude is the total time.
    int SetTimes(double interval, double deadlockSojourn, double boundSojourn, double waitTime,
                 double total);
    // The whole block at once, refused as a whole (0 or the Check code). Keeps the channel.
    // A minimum interruption time that is negative or not a number is taken as 0.
    int Import(const Block& block);
    // The parameters in force; the total time negated while timeouts are ignored.
    Block Export() const;

    // Stops, then runs from the current time at a new position (state NoValue until the
    // next Update).
    void Start();
    // State Off; clears the position's bookkeeping.
    void Stop();
    // The signal was interrupted for at least the minimum interruption time while the attempt
    // ran: the table has moved, so the attempt ends without a value (state Interrupted).
    // Ignored when off or when a value was already released.
    void Interrupt();
    // Takes the clock and the channel's mean and moves between the states NoValue, Outside,
    // Entered and the timeout; returns the state. Off stays off.
    int Update();
    // Update, then advances the settling; 0 with `value` set when a value was released (the
    // flow control then stops when `switchOff` is set), −1 otherwise (`value` untouched).
    int Evaluate(double& value, bool switchOff);
    // BoundStatus: 1 running with a value inside the error bound, 2 running otherwise, 0 off.
    // With r = state mod 10 — MeasureStatus: 0 for r ≤ 4, 2 for r = 5, else 1;
    // SojournStatus: 1 while the waiting time runs (r = 4); ResultStatus: 1 for r = 7.
    int Status(int kind) const;

    int GetState() const { return state_; }
    bool Running() const { return state_ != Off; }
    t_sensordaten* WatchedChannel() const { return channel_; }

    double GetBoundMin() const { return boundMin_; }
    double GetBoundMax() const { return boundMax_; }
    double GetDeadlockBound() const { return deadlockBound_; }
    double GetTotalTime() const { return totalTime_; } // always the magnitude
    bool TimeoutsOn() const { return timeoutsOn_; }
    double GetWaitTime() const { return waitTime_; }
    double GetBoundSojourn() const { return boundSojourn_; }
    double GetDeadlockSojourn() const { return deadlockSojourn_; }
    double GetInterval() const { return interval_; }
    double GetMinInterruption() const { return minInterruption_; }

    // Seconds on the flow control's clock.
    double Now() const { return now_; }
    double StartTime() const { return startTime_; }
    double EnterTime() const { return enterTime_; }
    // now − enterTime − waitTime: negative while the waiting time runs.
    double InBoundTime() const { return inBoundTime_; }
    // (now − startTime) / totalTime; above 1 once the total time has passed.
    double Progress() const { return progress_; }
    // The channel's mean at the last Update.
    double Mean() const { return mean_; }
    // Readings in the settle window.
    int PointCount() const { return static_cast<int>(points_.size()); }
    // Mean, extremes and count of the readings averaged into the last released value.
    const t_statistics& ValueStatistics() const { return statistics_; }
    // Clock times (seconds) of the first and the last reading averaged into the last
    // released value, and of the entry into the error bound it was settled from.
    double ValueFirstTime() const { return valueFirst_; }
    double ValueLastTime() const { return valueLast_; }

private:
    // A first-in first-out sequence on a vector that drops its consumed front now and then,
    // so that a steady stream of readings does not allocate.
    template <class T> class Fifo {
    public:
        void clear() {
            items_.clear();
            head_ = 0;
        }
        std::size_t size() const { return items_.size() - head_; }
        bool empty() const { return size() == 0; }
        const T& operator[](std::size_t i) const { return items_[head_ + i]; }
        const T& front() const { return items_[head_]; }
        const T& back() const { return items_.back(); }
        void push_back(const T& item) {
            if (head_ > 0 && head_ == items_.size()) clear(); // fully consumed: start over
            if (head_ >= 256 && head_ * 2 >= items_.size()) {
                items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
                head_ = 0;
            }
            items_.push_back(item);
        }
        void pop_front() { ++head_; }
        void pop_back() { items_.pop_back(); }

    private:
        std::vector<T> items_;
        std::size_t head_ = 0;
    };

    struct Point {
        double time;  // inBoundTime of the reading
        double value; // the channel's mean
    };
    // A reading kept as a candidate extreme of the settle window.
    struct Extreme {
        std::uint64_t sequence;
        double value;
    };

    double readClock();
    void clearPoints();
    void addPoint(double time, double value);
    void dropPointsUpTo(double time);
    double pointSpan() const;
    bool deliver(double& value);
    void trace(const std::string& line);

    int state_ = Off;
    t_sensordaten* channel_ = nullptr;
    double boundMin_ = kDefaultBoundMin;
    double boundMax_ = kDefaultBoundMax;
    double deadlockBound_ = kDefaultDeadlockBound;
    double now_ = 0.0;
    double mean_ = 0.0;
    double startTime_ = 0.0;
    double totalTime_ = kDefaultTotalTime;
    double enterTime_ = 0.0;
    double waitTime_ = kDefaultWaitTime;
    double boundSojourn_ = kDefaultBoundSojourn;
    double deadlockSojourn_ = kDefaultDeadlockSojourn;
    double interval_ = kDefaultInterval;
    double minInterruption_ = 0.0;
    double progress_ = 0.0;
    double inBoundTime_ = -kDefaultWaitTime;
    bool timeoutsOn_ = true;

    // Readings since the waiting time ended, oldest first, with the sliding minimum and
    // maximum kept as monotonic queues so that the span costs nothing per reading.
    Fifo<Point> points_;
    Fifo<Extreme> minima_;
    Fifo<Extreme> maxima_;
    std::uint64_t firstSequence_ = 0; // sequence number of points_.front()
    std::uint64_t nextSequence_ = 0;
    t_statistics statistics_;
    double valueFirst_ = 0.0, valueLast_ = 0.0;

    // The platform clock extended to 64 bits, so that a 32-bit wrap-around in the middle of
    // a position changes nothing.
    std::uint32_t lastTick_ = 0;
    std::uint64_t clockMs_ = 0;
    std::string traceLine_;
};
