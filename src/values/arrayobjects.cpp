/*
 * Implements growable blocks of fixed-size elements numbered from 1, and numeric arrays on top of
 * them that keep a used count with mean, sample deviation, minimum and maximum. t_arrayobject owns
 * the bytes and a status (0 ok, -1 failed resize, -2 no element size); the subclasses read and
 * write elements through Put, Get and Load and give new elements their default after each growth.
 * Recompute rebuilds the statistics from the virtual Value, while the ring array updates them on
 * each Add, overwriting its oldest value once full.
 */
#include "values/arrayobjects.h"

#include "base/numbertext.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {
// Capacities are stored in 16 bits, so 65535 elements is the most SetCount allows.
constexpr int kMaxElements = std::numeric_limits<std::uint16_t>::max();
}

// --- t_arrayobject ---

t_arrayobject::t_arrayobject(int capacity, int elementSize) : elementSize_(elementSize) {
    // An element size below 1 leaves an empty array in status -2 that only accepts a count of 0.
    if (elementSize_ < 1) {
        elementSize_ = 0;
        status_ = -2;
        return;
    }
    // During construction only this class's SetCount can run; the derived constructors write their
    // defaults afterwards.
    t_arrayobject::SetCount(capacity);
}

bool t_arrayobject::SetCount(int n) {
    if (elementSize_ < 1) return n == 0; // status stays -2
    status_ = 0;
    // An unchanged count returns at once, after clearing an earlier failure status.
    if (n == capacity_) return true;
    if (n < 0 || n > kMaxElements || static_cast<long long>(n) * elementSize_ > kMaxBlockBytes) {
        status_ = -1;
        return false;
    }
    try {
        // The new block is zero-filled and takes the old bytes up to the shorter length, so
        // growing appends zeros and shrinking cuts the tail; on failure the old block and count
        // stay.
        std::vector<std::byte> block(static_cast<size_t>(n) * static_cast<size_t>(elementSize_));
        const size_t kept = std::min(block.size(), data_.size());
        if (kept > 0) std::memcpy(block.data(), data_.data(), kept);
        data_.swap(block);
    } catch (const std::exception&) {
        status_ = -1;
        return false;
    }
    capacity_ = static_cast<std::uint16_t>(n);
    return true;
}

bool t_arrayobject::Assign(const t_arrayobject& other) {
    if (&other == this) return true;
    // A different element size is refused only when this class fixes its size.
    if (other.elementSize_ != elementSize_ && HasFixedElementSize()) return false;
    // Copied first and swapped after, so a failed copy leaves this array as it was.
    try {
        std::vector<std::byte> copy(other.data_);
        data_.swap(copy);
    } catch (const std::exception&) {
        return false;
    }
    elementSize_ = other.elementSize_;
    capacity_ = other.capacity_;
    status_ = elementSize_ < 1 ? -2 : 0;
    return true;
}

std::byte* t_arrayobject::ElementAddress(int number) {
    // Numbers start at 1: element 3 of size 8 lies at byte offset 16.
    return ValidNumber(number)
               ? data_.data() + static_cast<size_t>(number - 1) * static_cast<size_t>(elementSize_)
               : nullptr;
}

const std::byte* t_arrayobject::ElementAddress(int number) const {
    return ValidNumber(number)
               ? data_.data() + static_cast<size_t>(number - 1) * static_cast<size_t>(elementSize_)
               : nullptr;
}

bool t_arrayobject::CopyIn(int first, int last, const void* source) {
    // Copies elements first … last inclusive; a null source zero-fills them, and memmove lets the
    // source overlap the array itself.
    if (first < 1 || last < first || last > capacity_) return false;
    std::byte* target = ElementAddress(first);
    const size_t bytes = static_cast<size_t>(last - first + 1) * static_cast<size_t>(elementSize_);
    if (source)
        std::memmove(target, source, bytes);
    else
        std::memset(target, 0, bytes);
    return true;
}

// --- t_integerarrayobject ---

void t_integerarrayobject::Set(int number, std::int32_t value) {
    // Number 0 sets every element; any other invalid number is ignored.
    if (number == 0) {
        for (int i = 1; i <= capacity_; ++i)
            Put(i, value);
    } else if (ValidNumber(number)) {
        Put(number, value);
    }
}

// --- t_numericarrayobject ---

t_numericarrayobject::t_numericarrayobject(int capacity, int decimals, int elementSize)
    : t_arrayobject(capacity, elementSize), decimals_(decimals) {}

bool t_numericarrayobject::SetCount(int n) {
    if (!t_arrayobject::SetCount(n)) return false;
    // Shrinking below the used count drops the cut values from the statistics.
    if (capacity_ < used_) {
        used_ = capacity_;
        Recompute();
    }
    return true;
}

bool t_numericarrayobject::Assign(const t_arrayobject& other) {
    if (!t_arrayobject::Assign(other)) return false;
    if (const auto* numeric = dynamic_cast<const t_numericarrayobject*>(&other)) {
        decimals_ = numeric->decimals_;
        used_ = numeric->used_;
        mean_ = numeric->mean_;
        deviation_ = numeric->deviation_;
        minimum_ = numeric->minimum_;
        maximum_ = numeric->maximum_;
        minimumIndex_ = numeric->minimumIndex_;
        maximumIndex_ = numeric->maximumIndex_;
    } else {
        // Raw contents of the same element size: the statistics are made afresh.
        used_ = std::min(used_, capacity_);
        Recompute();
    }
    return true;
}

// The base class has no element type, so every value reads 0 and its statistics come out 0.
double t_numericarrayobject::Value(int) const {
    return 0.0;
}

void t_numericarrayobject::SetUsed(int count) {
    used_ = static_cast<std::uint16_t>(std::clamp(count, 0, static_cast<int>(capacity_)));
}

bool t_numericarrayobject::ClipRange(int from, int& to, int minimumLength) const {
    // A to of 0 means up to the used count: used 10, from 3, to 0 gives 3 … 10 and true, while a
    // from beyond the used count gives false.
    to = to == 0 ? used_ : std::min(to, static_cast<int>(used_));
    return from >= 1 && to >= from + minimumLength;
}

void t_numericarrayobject::ClearStatistics() {
    mean_ = deviation_ = minimum_ = maximum_ = 0.0;
    minimumIndex_ = maximumIndex_ = 0;
}

void t_numericarrayobject::Recompute() {
    ClearStatistics();
    if (used_ == 0) return;
    // Ties keep the first number for both extremes; the sum runs in long double.
    double minimum = Value(1), maximum = minimum;
    std::uint16_t minimumIndex = 1, maximumIndex = 1;
    long double sum = minimum;
    for (int i = 2; i <= used_; ++i) {
        const double v = Value(i);
        sum += v;
        if (!(minimum <= v)) {
            minimum = v;
            minimumIndex = static_cast<std::uint16_t>(i);
        }
        if (v > maximum) {
            maximum = v;
            maximumIndex = static_cast<std::uint16_t>(i);
        }
    }
    const long double mean = sum / used_;
    minimum_ = minimum;
    maximum_ = maximum;
    minimumIndex_ = minimumIndex;
    maximumIndex_ = maximumIndex;
    mean_ = static_cast<double>(mean);
    // Sample deviation over N − 1, left 0 for a single value: values 1, 2, 3 give mean 2, squares
    // 2 and deviation √(2 / 2) = 1.
    if (used_ >= 2) {
        long double squares = 0.0L;
        for (int i = 1; i <= used_; ++i) {
            const long double d = Value(i) - mean;
            squares += d * d;
        }
        deviation_ = static_cast<double>(std::sqrt(squares / (used_ - 1)));
    }
}

// --- t_longintarrayobject ---

t_longintarrayobject::t_longintarrayobject(int capacity, std::int32_t defaultValue)
    : t_numericarrayobject(capacity, -1, 4), default_(defaultValue) {
    // New blocks are already zero, so only a nonzero default needs writing.
    if (default_ != 0)
        for (int i = 1; i <= capacity_; ++i)
            Put(i, default_);
}

bool t_longintarrayobject::SetCount(int n) {
    const int old = capacity_;
    if (!t_arrayobject::SetCount(n)) return false;
    // Only elements added by growth get the default; kept ones keep their values.
    if (default_ != 0)
        for (int i = old + 1; i <= capacity_; ++i)
            Put(i, default_);
    if (capacity_ < used_) {
        used_ = capacity_;
        Recompute();
    }
    return true;
}

double t_longintarrayobject::Value(int number) const {
    return Get(number);
}

// --- t_doublearrayobject ---

t_doublearrayobject::t_doublearrayobject(int capacity, int decimals)
    : t_numericarrayobject(capacity, decimals, 8) {}

t_doublearrayobject::t_doublearrayobject(int capacity, double value, int decimals)
    : t_numericarrayobject(capacity, decimals, 8), default_(RoundToDecimals(decimals, 0, value)) {
    if (default_ != 0.0)
        for (int i = 1; i <= capacity_; ++i)
            Put(i, default_);
}

bool t_doublearrayobject::SetCount(int n) {
    const int old = capacity_;
    if (!t_arrayobject::SetCount(n)) return false;
    if (default_ != 0.0)
        for (int i = old + 1; i <= capacity_; ++i)
            Put(i, default_);
    if (capacity_ < used_) {
        used_ = capacity_;
        Recompute();
    }
    return true;
}

double t_doublearrayobject::Value(int number) const {
    return Get(number);
}

bool t_doublearrayobject::FindMinimum(int from, int to, double& value, int& number) const {
    if (!ClipRange(from, to, 0)) return false;
    // Reads raw elements, not the stored statistics; the strict comparison keeps the first number
    // on ties.
    double best = Load<double>(from);
    int at = from;
    for (int i = from + 1; i <= to; ++i) {
        const double v = Load<double>(i);
        if (v < best) {
            best = v;
            at = i;
        }
    }
    value = best;
    number = at;
    return true;
}

bool t_doublearrayobject::FindMaximum(int from, int to, double& value, int& number) const {
    if (!ClipRange(from, to, 0)) return false;
    double best = Load<double>(from);
    int at = from;
    for (int i = from + 1; i <= to; ++i) {
        const double v = Load<double>(i);
        if (v > best) {
            best = v;
            at = i;
        }
    }
    value = best;
    number = at;
    return true;
}

// --- t_doubleringarray ---

t_doubleringarray::t_doubleringarray(int capacity, int decimals)
    : t_doublearrayobject(capacity, decimals) {}

bool t_doubleringarray::SetCount(int n) {
    // Every successful SetCount, even to the same count, empties the ring: the bytes stay, but
    // used count and write position restart.
    if (!t_doublearrayobject::SetCount(n)) return false;
    Reset();
    return true;
}

bool t_doubleringarray::Assign(const t_arrayobject& other) {
    if (!t_doublearrayobject::Assign(other)) return false;
    if (const auto* ring = dynamic_cast<const t_doubleringarray*>(&other)) {
        writePosition_ = ring->writePosition_;
        runningSum_ = ring->runningSum_;
    } else {
        // A plain array taken over: its used elements become the ring's first values.
        writePosition_ = used_;
        // The write position equals the used count, so the next Add writes element used + 1.
        long double sum = 0.0L;
        for (int i = 1; i <= used_; ++i)
            sum += Load<double>(i);
        runningSum_ = static_cast<double>(sum);
        Recompute();
    }
    return true;
}

void t_doubleringarray::Reset() {
    ClearStatistics();
    used_ = 0;
    writePosition_ = 0;
    runningSum_ = 0.0;
}

bool t_doubleringarray::State(int kind) const {
    // Written holds once any value was added since the last reset; Full once every element holds a
    // value.
    if (kind == StateKind::Written) return writePosition_ != 0;
    if (kind == StateKind::Full) return capacity_ > 0 && used_ == capacity_;
    return false;
}

void t_doubleringarray::Add(double x) {
    if (capacity_ == 0) return;
    const double v = RoundToDecimals(decimals_, 0, x);
    // Write positions cycle 1 … capacity: capacity 3 gives 1, 2, 3, 1, …
    writePosition_ =
        writePosition_ >= capacity_ ? 1 : static_cast<std::uint16_t>(writePosition_ + 1);
    bool minimumCheap = true, maximumCheap = true;
    // Once full, the overwritten value leaves the sum; the cheap extreme update stays right unless
    // it removes the current minimum (or maximum) and the new value is worse, which forces a
    // rescan.
    if (used_ == capacity_) {
        const double old = Load<double>(writePosition_);
        runningSum_ -= old;
        minimumCheap = !(old == minimum_ && v > minimum_);
        maximumCheap = !(old == maximum_ && v < maximum_);
    } else {
        ++used_;
    }
    Put(writePosition_, v);
    if (writePosition_ == capacity_) {
        // Once per lap the sum is taken afresh, so rounding errors of the running updates
        // never accumulate over a long measurement.
        long double sum = 0.0L;
        for (int i = 1; i <= used_; ++i)
            sum += Load<double>(i);
        runningSum_ = static_cast<double>(sum);
    } else {
        runningSum_ += v;
    }
    mean_ = runningSum_ / used_;
    if (used_ == 1) {
        minimum_ = maximum_ = v;
        return;
    }
    int number = 0;
    // E.g. capacity 3 holding 5, 2, 7: adding 4 over the 5 keeps the minimum 2 cheaply; adding 6
    // over the 2 rescans 4, 6, 7 and finds 4.
    if (minimumCheap)
        minimum_ = std::min(v, minimum_);
    else
        FindMinimum(1, used_, minimum_, number);
    if (maximumCheap)
        maximum_ = std::max(v, maximum_);
    else
        FindMaximum(1, used_, maximum_, number);
}
