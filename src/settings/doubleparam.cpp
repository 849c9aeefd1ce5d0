#include "settings/doubleparam.h"

#include "base/numbertext.h"
#include "settings/reginifile.h"

#include <algorithm>

t_doubleparam::t_doubleparam(double minimum, double maximum, double value)
    : value_(minimum), minimum_(minimum), maximum_(maximum) {
    if (value >= minimum && value <= maximum) value_ = value;
}

bool t_doubleparam::Set(int kind, double x) {
    switch (kind) {
    case SetKind::Value:
        if (!(x >= minimum_ && x <= maximum_)) return false;
        value_ = x;
        return true;
    case SetKind::Minimum:
        if (!(x <= maximum_)) return false;
        minimum_ = x;
        value_ = std::max(value_, x);
        return true;
    case SetKind::Maximum:
        if (!(x >= minimum_)) return false;
        maximum_ = x;
        value_ = std::min(value_, x);
        return true;
    default:
        return false;
    }
}

void t_doubleparam::Load(const t_reginifile& store, std::string_view key) {
    value_ = store.ReadReal(key, maximum_, minimum_, value_);
    // The reader clamps only a proper range; a range of one point must hold as well.
    if (minimum_ <= maximum_) value_ = std::clamp(value_, minimum_, maximum_);
}

void t_doubleparam::Save(t_reginifile& store, std::string_view key) const {
    store.WriteReal(key, kAutomaticDecimals, value_);
}
