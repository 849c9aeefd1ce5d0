#pragma once
#include <string_view>

class t_reginifile;

// A real-valued setting kept inside [minimum, maximum].
class t_doubleparam {
public:
    // The value starts at the minimum and takes the given value when it lies in range.
    t_doubleparam(double minimum, double maximum, double value);

    struct SetKind {
        enum : int { Value = 0, Minimum = 1, Maximum = 2 };
    };
    // Value: the value becomes x when minimum <= x <= maximum; Minimum: the minimum becomes x
    // when x is not above the maximum, then the value max(value, x); Maximum: the maximum
    // becomes x when x is not below the minimum, then the value min(value, x). Any other
    // call changes nothing. True when the call was taken.
    bool Set(int kind, double x);

    // ReadReal(key, maximum, minimum, value): a missing or unreadable value keeps the value,
    // a stored one is clamped into the range.
    void Load(const t_reginifile& store, std::string_view key);
    // With automatic decimals.
    void Save(t_reginifile& store, std::string_view key) const;

    double Value() const { return value_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

    bool operator==(const t_doubleparam&) const = default;

private:
    double value_;
    double minimum_;
    double maximum_;
};
