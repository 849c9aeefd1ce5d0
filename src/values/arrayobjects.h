#pragma once
#include "values/measuredvalue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The numeric array family. Element numbers are 1-based; a data block holds at most
// kMaxBlockBytes bytes and at most 65535 elements (16-bit counts).

// Raw array of fixed-size elements.
class t_arrayobject {
public:
    // Element size < 1 leaves the array empty with status -2; else SetCount(capacity).
    t_arrayobject(int capacity, int elementSize);
    virtual ~t_arrayobject() = default;
    t_arrayobject(const t_arrayobject&) = delete;
    t_arrayobject& operator=(const t_arrayobject&) = delete;

    // New capacity; a new zero-filled block takes the old contents up to the smaller size.
    // Refused (false, status -1, nothing changed) above kMaxBlockBytes or 65535 elements or
    // for n < 0. An array created with element size 0 accepts only n = 0.
    virtual bool SetCount(int n);
    // When the element sizes differ the other's is taken (refused by the typed arrays, whose
    // element size is fixed); then capacity and contents are copied. False: nothing changed.
    virtual bool Assign(const t_arrayobject& other);

    int ElementSize() const { return elementSize_; }
    std::uint16_t Capacity() const { return capacity_; }
    // 0 ok, -1 resize refused, -2 created with element size 0.
    int Status() const { return status_; }

    // The element's place in the block, or none when number is not 1..capacity.
    std::byte* ElementAddress(int number);
    const std::byte* ElementAddress(int number) const;
    // Copies (last − first + 1) elements from source (which must hold that many), or zeroes
    // them when source is none; false when first is 0, last < first or last > capacity.
    bool CopyIn(int first, int last, const void* source);

protected:
    virtual bool HasFixedElementSize() const { return false; }
    template <class T> T Load(int number) const;      // number must be valid
    template <class T> void Put(int number, T value); // number must be valid
    bool ValidNumber(int number) const { return number >= 1 && number <= capacity_; }

    int elementSize_;
    std::uint16_t capacity_ = 0;
    int status_ = 0;
    std::vector<std::byte> data_;
};

template <class T> T t_arrayobject::Load(int number) const {
    T value;
    std::memcpy(&value, data_.data() + static_cast<size_t>(number - 1) * sizeof(T), sizeof(T));
    return value;
}

template <class T> void t_arrayobject::Put(int number, T value) {
    std::memcpy(data_.data() + static_cast<size_t>(number - 1) * sizeof(T), &value, sizeof(T));
}

// 32-bit signed elements.
class t_integerarrayobject : public t_arrayobject {
public:
    explicit t_integerarrayobject(int capacity) : t_arrayobject(capacity, 4) {}
    // 0 when out of range.
    std::int32_t Get(int number) const {
        return ValidNumber(number) ? Load<std::int32_t>(number) : 0;
    }
    // Stores for 1 ≤ number ≤ capacity; number 0 stores into every element; else ignored.
    void Set(int number, std::int32_t value);

protected:
    bool HasFixedElementSize() const override { return true; }
};

// Abstract numeric array with a used count and running statistics.
class t_numericarrayobject : public t_arrayobject {
public:
    t_numericarrayobject(int capacity, int decimals, int elementSize);

    // After the resize: a used count above the new capacity becomes the capacity and the
    // statistics are recomputed.
    bool SetCount(int n) override;
    // Adds decimals, used count and statistics (when the other is numeric).
    bool Assign(const t_arrayobject& other) override;
    // The element as a double (1-based); 0 here and for a number out of range.
    virtual double Value(int number) const;

    std::uint16_t Used() const { return used_; }
    // Clamped to 0..capacity; the statistics are not recomputed.
    void SetUsed(int count);
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals) { decimals_ = decimals; }
    double Mean() const { return mean_; }
    double Deviation() const { return deviation_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    std::uint16_t MinimumIndex() const { return minimumIndex_; }
    std::uint16_t MaximumIndex() const { return maximumIndex_; }
    double Range() const { return maximum_ - minimum_; }

    // to = 0 becomes the used count, else min(to, used count); true when from ≥ 1 and
    // to ≥ from + minimumLength.
    bool ClipRange(int from, int& to, int minimumLength) const;
    void ClearStatistics();
    // Mean, sample deviation (n − 1), minimum and maximum with their first indexes over
    // elements 1..used count; sums carried in long double.
    void Recompute();

protected:
    bool HasFixedElementSize() const override { return true; }

    std::uint16_t used_ = 0;
    int decimals_;
    double mean_ = 0.0, deviation_ = 0.0, minimum_ = 0.0, maximum_ = 0.0;
    std::uint16_t minimumIndex_ = 0, maximumIndex_ = 0;
};

// 32-bit signed elements with a default value.
class t_longintarrayobject : public t_numericarrayobject {
public:
    // Every element gets the default.
    t_longintarrayobject(int capacity, std::int32_t defaultValue = 0);

    bool SetCount(int n) override; // new elements get the default
    double Value(int number) const override;
    std::int32_t Default() const { return default_; }
    std::int32_t Get(int number) const {
        return ValidNumber(number) ? Load<std::int32_t>(number) : 0;
    }
    void Set(int number, std::int32_t value) {
        if (ValidNumber(number)) Put(number, value);
    }
    // The element (0-based), or the default when out of range.
    std::int32_t GetOrDefault(int index) const {
        return ValidNumber(index + 1) ? Get(index + 1) : default_;
    }

private:
    std::int32_t default_;
};

// Double elements with a default value.
class t_doublearrayobject : public t_numericarrayobject {
public:
    t_doublearrayobject(int capacity, int decimals);
    // Default = RoundToDecimals(decimals, 0, value); every element gets it.
    t_doublearrayobject(int capacity, double value, int decimals);

    bool SetCount(int n) override; // new elements get the default
    double Value(int number) const override;
    double Default() const { return default_; }
    double Get(int number) const { return ValidNumber(number) ? Load<double>(number) : 0.0; }
    // Stores when 1 ≤ number ≤ capacity; else ignored.
    void Set(int number, double value) {
        if (ValidNumber(number)) Put(number, value);
    }
    double GetOrDefault(int index) const {
        return ValidNumber(index + 1) ? Get(index + 1) : default_;
    }

    // Over the clipped range (ClipRange(from, to, 0)); the first occurrence wins. False when
    // the clipped range is empty.
    bool FindMinimum(int from, int to, double& value, int& number) const;
    bool FindMaximum(int from, int to, double& value, int& number) const;

private:
    double default_ = 0.0;
};

// The ring of the last `capacity` values (a sensor's averaging window). Keeps mean,
// minimum and maximum incrementally; the indexes of the extremes are not maintained.
class t_doubleringarray : public t_doublearrayobject {
public:
    t_doubleringarray(int capacity, int decimals);

    // Resizes and resets the ring (only when the resize succeeded).
    bool SetCount(int n) override;
    bool Assign(const t_arrayobject& other) override;

    // Adds RoundToDecimals(decimals, 0, x), overwriting the oldest value when full. Ignored
    // by a ring of capacity 0.
    void Add(double x);
    struct StateKind {
        enum : int { Written = 0, Full = 1 }; // Written: since the last reset
    };
    // False for any other kind.
    bool State(int kind) const;
    // Statistics cleared; used count, write position and running sum 0.
    void Reset();

    std::uint16_t WritePosition() const { return writePosition_; }
    double RunningSum() const { return runningSum_; }

private:
    std::uint16_t writePosition_ = 0;
    double runningSum_ = 0.0;
};
