/*
 * Exercises the one-based array objects: typed arrays that resize under a per-block byte limit
 * while keeping their contents, statistics of a double array taken over its used prefix, and a
 * double ring array that keeps minimum, maximum and mean current as each Add overwrites the oldest
 * slot. Refused operations report through the return value and Status() and leave capacity and
 * elements as they were.
 */
#include "values/arrayobjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Ring = t_doubleringarray::StateKind;

// Doubles reach the block limit between 8191 elements (65528 bytes) and 8192 (65536 bytes); a
// refusal sets Status() to -1 and the next successful resize puts it back to 0.
TEST(ArrayObject, SetCountRefusesOversizedBlocksAndKeepsTheArray) {
    t_doublearrayobject a(4, -1);
    for (int i = 1; i <= 4; ++i)
        a.Set(i, i * 1.5);
    EXPECT_TRUE(a.SetCount(8191)); // 65528 bytes
    EXPECT_EQ(a.Capacity(), 8191);
    EXPECT_EQ(a.Get(4), 6.0);
    EXPECT_FALSE(a.SetCount(8192));
    EXPECT_EQ(a.Status(), -1);
    EXPECT_EQ(a.Capacity(), 8191);
    EXPECT_EQ(a.Get(4), 6.0);
    EXPECT_FALSE(a.SetCount(-1));
    EXPECT_TRUE(a.SetCount(2));
    EXPECT_EQ(a.Status(), 0);
    EXPECT_EQ(a.Get(3), 0.0); // out of range now

    t_arrayobject bytes(0, 1);
    EXPECT_TRUE(bytes.SetCount(65528));
    EXPECT_FALSE(bytes.SetCount(65529));
    EXPECT_EQ(bytes.Capacity(), 65528);

    // A second argument of 0 gives Status() -2, no capacity and no usable element.
    t_arrayobject nothing(10, 0);
    EXPECT_EQ(nothing.Status(), -2);
    EXPECT_EQ(nothing.Capacity(), 0);
    EXPECT_FALSE(nothing.SetCount(5));
    EXPECT_EQ(nothing.ElementAddress(1), nullptr);
}

// CopyIn fills an inclusive one-based range, so 2..4 takes all three source values and element 3
// gets the middle one, 8; a null source zeroes the range instead.
TEST(ArrayObject, CopyInAndElementAddress) {
    t_integerarrayobject a(5);
    const std::int32_t source[] = {7, 8, 9};
    EXPECT_TRUE(a.CopyIn(2, 4, source));
    EXPECT_EQ(a.Get(1), 0);
    EXPECT_EQ(a.Get(3), 8);
    EXPECT_TRUE(a.CopyIn(3, 3, nullptr));
    EXPECT_EQ(a.Get(3), 0);
    EXPECT_FALSE(a.CopyIn(0, 2, source));
    EXPECT_FALSE(a.CopyIn(3, 2, source));
    EXPECT_FALSE(a.CopyIn(4, 6, source));
    EXPECT_EQ(a.ElementAddress(6), nullptr);
    // Addresses are in bytes: neighbouring int32 elements lie 4 apart.
    EXPECT_EQ(a.ElementAddress(2) - a.ElementAddress(1), 4);
    a.Set(0, 3); // every element
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(a.Get(i), 3);
    a.Set(9, 1); // ignored
    EXPECT_EQ(a.Get(9), 0);
}

TEST(ArrayObject, DefaultsFillNewElements) {
    t_longintarrayobject l(3, 42);
    EXPECT_EQ(l.GetOrDefault(2), 42);
    EXPECT_EQ(l.GetOrDefault(3), 42);
    l.Set(1, 1);
    ASSERT_TRUE(l.SetCount(5));
    EXPECT_EQ(l.Get(1), 1);
    EXPECT_EQ(l.Get(5), 42);

    // The default is rounded to the array's 2 decimals, 1.2345 to 1.23, before it fills any
    // element.
    t_doublearrayobject d(2, 1.2345, 2);
    EXPECT_EQ(d.Default(), 1.23);
    EXPECT_EQ(d.Get(2), 1.23);
    EXPECT_EQ(d.GetOrDefault(-1), 1.23);
    ASSERT_TRUE(d.SetCount(3));
    EXPECT_EQ(d.Get(3), 1.23);
}

// Over the used values 3, 1, 1 the minimum is reported at its first index 2, and the deviation
// divides the squared distances from 5/3, 24/9 in all, by n - 1 = 2, giving 4/3 under the root.
TEST(NumericArray, RecomputeTakesTheFirstOccurrence) {
    t_doublearrayobject a(5, -1);
    a.Set(1, 3);
    a.Set(2, 1);
    a.Set(3, 1);
    a.SetUsed(3);
    a.Recompute();
    EXPECT_EQ(a.Minimum(), 1.0);
    EXPECT_EQ(a.MinimumIndex(), 2);
    EXPECT_EQ(a.Maximum(), 3.0);
    EXPECT_EQ(a.MaximumIndex(), 1);
    EXPECT_EQ(a.Mean(), 5.0 / 3.0);
    EXPECT_DOUBLE_EQ(a.Deviation(), std::sqrt(4.0 / 3.0));
    EXPECT_EQ(a.Range(), 2.0);
    // Shrinking below the used count recomputes.
    ASSERT_TRUE(a.SetCount(2));
    EXPECT_EQ(a.Used(), 2);
    EXPECT_EQ(a.Mean(), 2.0);
    EXPECT_EQ(a.MinimumIndex(), 2);
    // With one used element the deviation is 0 rather than a division by n - 1 = 0.
    a.SetUsed(1);
    a.Recompute();
    EXPECT_EQ(a.Deviation(), 0.0);
    a.SetUsed(0);
    a.Recompute();
    EXPECT_EQ(a.Mean(), 0.0);
    EXPECT_EQ(a.MinimumIndex(), 0);
}

TEST(NumericArray, ClipRangeAndFindExtremes) {
    t_doublearrayobject a(6, -1);
    const double v[] = {4, 2, 9, 2, 9, 1};
    for (int i = 0; i < 6; ++i)
        a.Set(i + 1, v[i]);
    a.SetUsed(5);
    int to = 0;
    // A 'to' of 0 stands for the used count 5, and a larger 'to' is clipped to 5.
    EXPECT_TRUE(a.ClipRange(1, to, 0));
    EXPECT_EQ(to, 5);
    to = 9;
    EXPECT_TRUE(a.ClipRange(2, to, 3));
    EXPECT_EQ(to, 5);
    to = 4;
    EXPECT_FALSE(a.ClipRange(2, to, 3));
    to = 3;
    EXPECT_FALSE(a.ClipRange(0, to, 0));
    double value = 0;
    int number = 0;
    ASSERT_TRUE(a.FindMinimum(1, 0, value, number));
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(number, 2); // first occurrence; element 6 lies beyond the used count
    ASSERT_TRUE(a.FindMaximum(1, 0, value, number));
    EXPECT_EQ(number, 3);
    ASSERT_TRUE(a.FindMaximum(4, 5, value, number));
    EXPECT_EQ(number, 5);
    EXPECT_FALSE(a.FindMinimum(6, 0, value, number));
}

// With capacity 3 the value 7 overwrites the 1 in slot 1, leaving 7, 5, 2 with mean 14/3;
// overwriting a value that is neither extreme keeps both extremes.
TEST(RingArray, SpecExampleAndOverwrites) {
    t_doubleringarray r(3, -1);
    EXPECT_FALSE(r.State(Ring::Written));
    for (double x : {1.0, 5.0, 2.0, 7.0})
        r.Add(x);
    EXPECT_TRUE(r.State(Ring::Written));
    EXPECT_TRUE(r.State(Ring::Full));
    EXPECT_EQ(r.Get(1), 7.0);
    EXPECT_EQ(r.Get(2), 5.0);
    EXPECT_EQ(r.Get(3), 2.0);
    EXPECT_EQ(r.WritePosition(), 1);
    EXPECT_EQ(r.Mean(), 14.0 / 3.0);
    EXPECT_EQ(r.Minimum(), 2.0);
    EXPECT_EQ(r.Maximum(), 7.0);
    r.Add(3); // overwrites the 5
    EXPECT_EQ(r.Minimum(), 2.0);
    EXPECT_EQ(r.Maximum(), 7.0);
    r.Add(4); // overwrites the minimum 2: searched again
    EXPECT_EQ(r.Minimum(), 3.0);
    EXPECT_EQ(r.Maximum(), 7.0);
    EXPECT_EQ(r.Mean(), 14.0 / 3.0);
    // Slots 7, 3, 4 become 1, 3, 4, so the maximum falls to 4 and the new value is the minimum.
    r.Add(1); // overwrites the maximum 7 with a smaller value
    EXPECT_EQ(r.Maximum(), 4.0);
    EXPECT_EQ(r.Minimum(), 1.0);
    r.Reset();
    EXPECT_FALSE(r.State(Ring::Written));
    EXPECT_FALSE(r.State(Ring::Full));
    r.Add(-2);
    EXPECT_EQ(r.Minimum(), -2.0);
    EXPECT_EQ(r.Maximum(), -2.0);
    EXPECT_EQ(r.Mean(), -2.0);
}

TEST(RingArray, RoundsAndResets) {
    t_doubleringarray r(4, 3);
    r.Add(1.23456);
    EXPECT_EQ(r.Get(1), 1.235);
    ASSERT_TRUE(r.SetCount(6)); // resizing resets
    EXPECT_FALSE(r.State(Ring::Written));
    EXPECT_EQ(r.Used(), 0);
    // 9000 doubles would need 72000 bytes, beyond the block limit, so capacity 6 stays.
    EXPECT_FALSE(r.SetCount(9000));
    EXPECT_EQ(r.Capacity(), 6);
    t_doubleringarray none(0, -1);
    none.Add(1); // nothing to write into
    EXPECT_FALSE(none.State(Ring::Written));
    EXPECT_FALSE(none.State(Ring::Full));
}

// The reference window takes Get(WritePosition()), the value as the ring stored it after rounding
// to 3 decimals, so minimum and maximum must match exactly; the mean is checked against a long
// double sum.
TEST(RingArray, MatchesARecomputedWindowAfterManyOverwrites) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digits(-5000, 5000);
    for (int capacity : {1, 2, 5, 100}) {
        t_doubleringarray r(capacity, 3);
        std::vector<double> window;
        for (int n = 0; n < 5000; ++n) {
            // A few long monotonic runs, so extremes keep leaving the ring.
            const double x = (n / 700) % 2 ? n * 0.001 : digits(random) * 0.001;
            r.Add(x);
            window.push_back(r.Get(r.WritePosition()));
            if (static_cast<int>(window.size()) > capacity) window.erase(window.begin());
            const auto [lo, hi] = std::minmax_element(window.begin(), window.end());
            ASSERT_EQ(r.Minimum(), *lo) << capacity << " " << n;
            ASSERT_EQ(r.Maximum(), *hi) << capacity << " " << n;
            long double sum = 0;
            for (double v : window)
                sum += v;
            ASSERT_NEAR(r.Mean(), static_cast<double>(sum / window.size()), 1e-12)
                << capacity << " " << n;
        }
        EXPECT_EQ(r.Used(), capacity);
    }
}

// Assign copies contents and write position 1, so b holds 4, 2, 3 and its next Add goes to slot 2.
TEST(RingArray, AssignKeepsTheRingConsistent) {
    t_doubleringarray a(3, -1);
    for (double x : {1.0, 2.0, 3.0, 4.0})
        a.Add(x);
    t_doubleringarray b(1, -1);
    ASSERT_TRUE(b.Assign(a));
    b.Add(10); // overwrites the 2 at position 2
    EXPECT_EQ(b.Get(2), 10.0);
    EXPECT_EQ(b.Mean(), (4.0 + 10.0 + 3.0) / 3.0);
    EXPECT_EQ(b.Minimum(), 3.0);
    t_integerarrayobject ints(2);
    EXPECT_FALSE(b.Assign(ints)); // a typed array keeps its element size
    EXPECT_EQ(b.Capacity(), 3);
}

} // namespace
