#include "charts/grafikachse.h"

#include "base/numbertext.h"
#include "base/textutil.h"
#include "settings/reginifile.h"
#include "settings/valuetext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// log of a value ≤ 0 is taken at the smallest positive double, so the mapping stays finite.
constexpr double kSmallestPositive = 4.9406564584124654e-324;

// Pixels are kept far inside the int range whatever value an axis is asked to map.
constexpr double kPixelLimit = 1e8;

int clampedPixel(double pixel) {
    return static_cast<int>(std::lround(std::clamp(pixel, -kPixelLimit, kPixelLimit)));
}

constexpr double kDecadeRows[4][10] = {
    {1, 10}, {1, 5, 10}, {1, 2, 4, 6, 8, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
constexpr int kDecadeRowSizes[4] = {2, 3, 6, 10};

} // namespace

double RoundSignificant(int digits, bool upwards, int multiple, double value) {
    if (!std::isfinite(value)) return value;
    if (value < 0) return -RoundSignificant(digits, !upwards, multiple, -value);
    if (value == 0) return 0;
    digits = std::max(digits, 1);
    int shifts = 0;
    while (value < 1) {
        value *= 10;
        ++shifts;
    }
    // The decimal digits of the number and how many of them stand after the separator.
    const std::string text = FormatNumber(kAutomaticDecimals, value);
    std::string number;
    int decimals = 0;
    bool afterSeparator = false;
    for (char c : text) {
        if (c == '.') {
            afterSeparator = true;
        } else if (c >= '0' && c <= '9') {
            number += c;
            if (afterSeparator) ++decimals;
        }
    }
    while (static_cast<int>(number.size()) < digits + 1) {
        number += '0';
        ++decimals;
    }
    const size_t firstDigit = number.find_first_not_of('0');
    if (firstDigit == std::string::npos) return 0;
    number.erase(0, firstDigit);
    if (static_cast<int>(number.size()) < digits + 1) number.insert(0, "0");

    const size_t n = static_cast<size_t>(digits);
    std::string tail = number.substr(n);
    const bool roundUp = upwards && tail.find_first_not_of('0') != std::string::npos;
    std::fill(tail.begin(), tail.end(), '0');
    std::string head = number.substr(0, n);
    if (roundUp || multiple > 1) {
        long long t = std::stoll(head);
        if (roundUp) ++t;
        if (multiple > 1) {
            const long long m = multiple;
            const long long rest = t % m;
            if (rest != 0) t = upwards ? t - rest + m : t - rest;
        }
        std::string grown = std::to_string(t);
        if (grown.size() < head.size()) grown.insert(0, head.size() - grown.size(), '0');
        head = grown;
    }
    number = head + tail;
    const size_t integerDigits = number.size() - static_cast<size_t>(decimals);
    const std::string result = number.substr(0, integerDigits) + "." + number.substr(integerDigits);
    double rounded = ParseNumber(result, 0.0);
    if (shifts > 0) rounded /= std::pow(10.0, shifts);
    return rounded;
}

// ---------------------------------------------------------------------------------------------

t_grafikachse::t_grafikachse() : t_drawobject(t_pen{}, t_brush{}, t_font{}) {}

void t_grafikachse::Assign(const t_drawobject& other) {
    t_drawobject::Assign(other);
    if (const auto* axis = dynamic_cast<const t_grafikachse*>(&other)) {
        ints_ = axis->ints_;
        basePixels_ = axis->basePixels_;
        verticalTitle_ = axis->verticalTitle_;
        origin_ = axis->origin_;
        step_ = axis->step_;
        lowestOrigin_ = axis->lowestOrigin_;
        highestOrigin_ = axis->highestOrigin_;
        smallestStep_ = axis->smallestStep_;
        largestStep_ = axis->largestStep_;
        unit = axis->unit;
        history_ = axis->history_;
        historyCurrent_ = axis->historyCurrent_;
        historyTop_ = axis->historyTop_;
        historyLocked_ = axis->historyLocked_;
        ScaleChanged();
    }
}

std::unique_ptr<t_drawobject> t_grafikachse::Clone() const {
    auto copy = std::make_unique<t_grafikachse>();
    CloneInto(*copy);
    return copy;
}

bool t_grafikachse::GetSwitch(int number) const {
    if (number == LinearSwitch) return ints_[ScaleType] == Linear;
    if (number == VerticalTitleSwitch) return verticalTitle_;
    return false;
}

void t_grafikachse::SetSwitch(int number, bool value) {
    if (number != VerticalTitleSwitch) return;
    verticalTitle_ = value;
    RequestRedraw();
}

int t_grafikachse::GetIntParam(int index) const {
    if (index >= 0 && index < static_cast<int>(ints_.size()))
        return ints_[static_cast<size_t>(index)];
    if (index == PixelsPerDivisionUnchecked) return basePixels_;
    return 0;
}

void t_grafikachse::SetIntParam(int index, int value) {
    if (index == PixelsPerDivisionUnchecked) {
        basePixels_ = value;
    } else if (index >= 0 && index < static_cast<int>(ints_.size())) {
        // Values that would break the drawing are refused: no labelled tick without a
        // division, no axis without pixels, no scale type the mapping does not know.
        if ((index == DivisionsPerLabel || index == AutoDivisions) && value < 1) return;
        if (index == Length && value < 1) return;
        if (index == ScaleType && (value < Linear || value > LogFreeBase)) return;
        if (index == TitlePosition && (value < 0 || value > 4)) return;
        int& slot = ints_[static_cast<size_t>(index)];
        if (slot != value && index <= ScaleType) SetFlag(ScaleChangedBit, true);
        slot = value;
        if (index == ScaleType || index == Length) ScaleChanged();
    } else {
        return;
    }
    RequestRedraw();
}

double t_grafikachse::GetRealParam(int) const {
    return 0.0;
}

void t_grafikachse::SetRealParam(int index, double value) {
    if (!std::isfinite(value)) return;
    switch (index) {
    case Origin: {
        const double v = std::clamp(value, std::min(lowestOrigin_, highestOrigin_),
                                    std::max(lowestOrigin_, highestOrigin_));
        if (v != origin_) SetFlag(ScaleChangedBit, true);
        origin_ = v;
        break;
    }
    case Step: {
        if (value == 0) return;
        const double low = std::max(std::abs(smallestStep_), 1e-300);
        const double high = std::max(std::abs(largestStep_), low);
        const double v = std::copysign(std::clamp(std::abs(value), low, high), value);
        if (v != step_) SetFlag(ScaleChangedBit, true);
        step_ = v;
        break;
    }
    case LowestOrigin:
        lowestOrigin_ = value;
        break;
    case HighestOrigin:
        highestOrigin_ = value;
        break;
    case SmallestStep:
        if (value != 0) smallestStep_ = value;
        break;
    case LargestStep:
        if (value != 0) largestStep_ = value;
        break;
    default:
        return;
    }
    if (index == Origin || index == Step) ScaleChanged();
    RequestRedraw();
}

void t_grafikachse::SetScale(int divisionsPerLabel, int decimals, bool setOrigin, double step,
                             double origin) {
    const std::uint32_t gate = Flags();
    SetFlag(RedrawGateBit, false); // one redraw at the end, not one per value
    if (setOrigin) SetRealParam(Origin, origin);
    if (step != 0) SetRealParam(Step, step);
    if (divisionsPerLabel > 0) SetIntParam(DivisionsPerLabel, divisionsPerLabel);
    if (decimals >= 0) SetIntParam(LabelDecimals, decimals);
    SetFlag(RedrawGateBit, (gate >> RedrawGateBit) & 1u);
    RequestRedraw();
}

std::string t_grafikachse::Title() const {
    return ReplaceAll(name, "%ME%", unit);
}

void t_grafikachse::AutoScaleRange(int originDigits, int stepDigits, int stepMultiple,
                                   int originMultiple, double maximum, double minimum) {
    const int divisions = ints_[AutoDivisions];
    if (divisions < 1 || !std::isfinite(maximum) || !std::isfinite(minimum)) return;
    if (maximum == minimum) {
        const double half = divisions == 1 ? step_ / 2 : (divisions - 1) * step_ / 2;
        maximum += std::abs(half);
        minimum -= std::abs(half);
    }
    double origin = 0, step = 0;
    if (IsFlag(RoundFromMaximumBit)) {
        origin = RoundSignificant(originDigits, true, originMultiple, maximum);
        step = RoundSignificant(stepDigits, true, stepMultiple, (origin - minimum) / divisions);
    } else {
        origin = RoundSignificant(originDigits, false, originMultiple, minimum);
        step = RoundSignificant(stepDigits, true, stepMultiple, (maximum - origin) / divisions);
    }
    const std::uint32_t gate = Flags();
    SetFlag(RedrawGateBit, false);
    SetRealParam(Origin, origin);
    SetRealParam(Step, step);
    SetFlag(RedrawGateBit, (gate >> RedrawGateBit) & 1u);
    RequestRedraw();
}

void t_grafikachse::ApplyHistory(const HistoryEntry& entry) {
    origin_ = entry.origin;
    step_ = entry.step;
    SetFlag(ScaleChangedBit, true);
    ScaleChanged();
}

void t_grafikachse::ScaleHistory(int mode, int lock) {
    if (lock > 0) historyLocked_ = false;
    if (!historyLocked_) {
        if (mode == 0) {
            const HistoryEntry now{origin_, step_, HistoryPixels()};
            const bool same = historyCurrent_ > 0 && [&] {
                const HistoryEntry& e = history_[static_cast<size_t>(historyCurrent_ - 1)];
                return e.origin == now.origin && e.step == now.step &&
                       e.pixelsPerDivision == now.pixelsPerDivision;
            }();
            if (!same) {
                if (historyCurrent_ == kHistorySize) {
                    std::move(history_.begin() + 1, history_.end(), history_.begin());
                    historyCurrent_ = kHistorySize - 1;
                }
                history_[static_cast<size_t>(historyCurrent_)] = now;
                ++historyCurrent_;
                historyTop_ = historyCurrent_;
            }
        } else if (mode == 1 && historyCurrent_ >= 2) {
            --historyCurrent_;
            ApplyHistory(history_[static_cast<size_t>(historyCurrent_ - 1)]);
            RequestRedraw();
        } else if (mode == 2 && historyCurrent_ < historyTop_) {
            ++historyCurrent_;
            ApplyHistory(history_[static_cast<size_t>(historyCurrent_ - 1)]);
            RequestRedraw();
        }
    }
    if (lock == 2) historyLocked_ = true;
}

// ---------------------------------------------------------------------------------------------

t_2dgrafikachse::t_2dgrafikachse() {
    UpdateMapping(0);
}

void t_2dgrafikachse::Assign(const t_drawobject& other) {
    if (const auto* axis = dynamic_cast<const t_2dgrafikachse*>(&other)) {
        pixelsPerDivision_ = axis->pixelsPerDivision_;
        pixelsPerDecade_ = axis->pixelsPerDecade_;
        lowestPixels_ = axis->lowestPixels_;
        highestPixels_ = axis->highestPixels_;
        axisShift_ = axis->axisShift_;
        tickAnchor_ = axis->tickAnchor_;
        subdivision_ = axis->subdivision_;
        crossPosition_ = axis->crossPosition_;
        persistenceMode = axis->persistenceMode;
        logarithmBase = axis->logarithmBase;
    }
    t_grafikachse::Assign(other);
    UpdateMapping();
}

std::unique_ptr<t_drawobject> t_2dgrafikachse::Clone() const {
    auto copy = std::make_unique<t_2dgrafikachse>();
    CloneInto(*copy);
    return copy;
}

int t_2dgrafikachse::GetIntParam(int index) const {
    switch (index) {
    case PixelsPerDivision:
        return IsLinear() ? pixelsPerDivision_ : pixelsPerDecade_;
    case LowestPixels:
        return lowestPixels_;
    case HighestPixels:
        return highestPixels_;
    case AxisShift:
        return axisShift_;
    case DecadeSubdivision:
        return subdivision_;
    case PixelsPerDivisionUnchecked:
        return pixelsPerDivision_;
    default:
        return t_grafikachse::GetIntParam(index);
    }
}

void t_2dgrafikachse::SetIntParam(int index, int value) {
    switch (index) {
    case PixelsPerDivision:
        if (value < lowestPixels_ || value > highestPixels_ || value < 1) return;
        (IsLinear() ? pixelsPerDivision_ : pixelsPerDecade_) = value;
        UpdateMapping();
        break;
    case LowestPixels:
        if (value >= 1) lowestPixels_ = value;
        break;
    case HighestPixels:
        if (value >= 1) highestPixels_ = value;
        break;
    case AxisShift:
        if (value < -10 || value > 10) return;
        axisShift_ = value;
        break;
    case DecadeSubdivision:
        if (value < 1 || value > 4) return;
        subdivision_ = value;
        break;
    case PixelsPerDivisionUnchecked:
        if (value < 1) return; // a division without pixels maps every value to one point
        pixelsPerDivision_ = value;
        UpdateMapping();
        break;
    default:
        t_grafikachse::SetIntParam(index, value);
        return;
    }
    RequestRedraw();
}

double t_2dgrafikachse::GetRealParam(int index) const {
    switch (index) {
    case Origin:
        return origin_;
    case Step:
        return step_;
    case LowestOrigin:
        return lowestOrigin_;
    case HighestOrigin:
        return highestOrigin_;
    case SmallestStep:
        return smallestStep_;
    case LargestStep:
        return largestStep_;
    default:
        return 0.0;
    }
}

void t_2dgrafikachse::SetRealParam(int index, double value) {
    t_grafikachse::SetRealParam(index, value);
}

void t_2dgrafikachse::SetTickAnchor(double anchor) {
    if (std::isfinite(anchor)) tickAnchor_ = anchor;
}

double t_2dgrafikachse::LogBase() const {
    switch (ints_[ScaleType]) {
    case Log2:
        return 2.0;
    case NaturalLog:
        return std::exp(1.0);
    case Log10:
        return 10.0;
    case LogFreeBase:
        return logarithmBase;
    default:
        return 0.0;
    }
}

double t_2dgrafikachse::transform(double value) const {
    if (IsLinear()) return value;
    const double v = value > 0 ? value : kSmallestPositive;
    switch (ints_[ScaleType]) {
    case Log2:
        return std::log2(v);
    case NaturalLog:
        return std::log(v);
    case Log10:
        return std::log10(v);
    default:
        return std::log(v) / std::log(logarithmBase);
    }
}

double t_2dgrafikachse::inverse(double value) const {
    if (IsLinear()) return value;
    switch (ints_[ScaleType]) {
    case Log2:
        return std::exp2(value);
    case NaturalLog:
        return std::exp(value);
    case Log10:
        return std::pow(10.0, value);
    default:
        return std::pow(logarithmBase, value);
    }
}

void t_2dgrafikachse::UpdateMapping(int crossPosition) {
    crossPosition_ = crossPosition;
    if (IsLinear()) {
        pixelsPerUnit_ = pixelsPerDivision_ / step_;
    } else {
        pixelsPerUnit_ = pixelsPerDecade_;
    }
    valueAtZero_ = inverse(transform(origin_) - crossPosition / pixelsPerUnit_);
}

bool t_2dgrafikachse::ValueToPixelExact(double value, double& pixel) const {
    if (!std::isfinite(value)) return false;
    if (IsLinear()) {
        pixel = (value - valueAtZero_) * pixelsPerUnit_;
    } else {
        const double base = LogBase();
        if (value <= 0 || !(base > 0) || base == 1 || !std::isfinite(base)) return false;
        pixel = (transform(value) - transform(valueAtZero_)) * pixelsPerUnit_;
    }
    return std::isfinite(pixel);
}

bool t_2dgrafikachse::ValueToPixel(double value, int& pixel) const {
    if (!IsLinear() && value <= 0) {
        pixel = 0;
        return true;
    }
    double exact = 0;
    if (!ValueToPixelExact(value, exact)) return false;
    pixel = clampedPixel(exact);
    return true;
}

bool t_2dgrafikachse::ValueToPixelInside(double value, int& pixel, bool allowZero) const {
    if (!IsLinear() && value <= 0) return false;
    if (!ValueToPixel(value, pixel)) return false;
    return (allowZero ? pixel >= 0 : pixel > 0) && pixel <= ints_[Length];
}

double t_2dgrafikachse::PixelToValue(double pixel) const {
    return inverse(transform(valueAtZero_) + pixel / pixelsPerUnit_);
}

double t_2dgrafikachse::FirstTick(bool labelled, bool upwards) const {
    if (IsLinear()) {
        const double s = std::abs(labelled ? step_ * ints_[DivisionsPerLabel] : step_);
        // The first anchor + k·s at or above the origin, computed rather than walked to, so a
        // far anchor costs nothing; a tick within a hair of the origin counts as on it.
        const double k = std::ceil((origin_ - tickAnchor_) / s - 1e-9);
        double tick = tickAnchor_ + k * s;
        if (!upwards && tick > origin_ + s * 1e-9) tick -= s;
        return tick;
    }
    const double base = LogBase();
    const double t = transform(origin_);
    if (std::abs(t - std::round(t)) < 1e-6) return origin_;
    return std::pow(base, upwards ? std::floor(t) + 1 : std::floor(t));
}

double t_2dgrafikachse::NextLogTick(bool upwards, double value) const {
    if (!(value > 0) || !std::isfinite(value)) return value;
    int exponent = static_cast<int>(std::floor(std::log10(value)));
    double mantissa = value / std::pow(10.0, exponent);
    if (mantissa >= 10 - 1e-9) {
        mantissa /= 10;
        ++exponent;
    }
    const int row = std::clamp(subdivision_, 1, 4) - 1;
    const double* values = kDecadeRows[row];
    const int count = kDecadeRowSizes[row];
    if (upwards) {
        for (int i = 0; i < count; ++i)
            if (values[i] > mantissa + 1e-6) return values[i] * std::pow(10.0, exponent);
        return std::pow(10.0, exponent + 1);
    }
    if (std::abs(mantissa - 1) < 1e-6) return values[count - 2] * std::pow(10.0, exponent - 1);
    for (int i = count - 1; i >= 0; --i)
        if (values[i] < mantissa - 1e-6) return values[i] * std::pow(10.0, exponent);
    return std::pow(10.0, exponent);
}

void t_2dgrafikachse::AutoScale(int originDigits, int stepDigits, int stepMultiple,
                                int originMultiple, double maximum, double minimum) {
    const int divisions = ints_[AutoDivisions];
    if (IsLinear() && divisions > 0) {
        AutoScaleRange(originDigits, stepDigits, stepMultiple, originMultiple, maximum, minimum);
        pixelsPerDivision_ = std::max(1, UsableLength() / divisions);
    } else if (ints_[ScaleType] == Log10 && minimum > 0 && minimum < maximum &&
               std::isfinite(maximum)) {
        origin_ = NextLogTick(false, minimum);
        const double decades = std::max(std::log10(maximum) - std::log10(origin_), 1.0);
        pixelsPerDecade_ =
            std::max(1, static_cast<int>(std::lround((UsableLength() - 2) / decades)));
        SetFlag(ScaleChangedBit, true);
    }
    UpdateMapping();
}

void t_2dgrafikachse::Optimize(int originMultiple, int stepMultiple, double maximum,
                               double minimum) {
    if (!(maximum > minimum) || !std::isfinite(maximum) || !std::isfinite(minimum)) return;
    ScaleHistory(0);
    AutoScale(2, 2, stepMultiple, originMultiple, maximum, minimum);
    const int originDigits = std::abs(origin_) >= 100 ? 3 : 2;
    int stepDigits = 2, multiple = stepMultiple;
    if (stepMultiple == 10) {
        const bool wide = std::abs(step_) >= 10;
        stepDigits = wide ? 2 : 1;
        multiple = wide ? 10 : 1;
    }
    AutoScale(originDigits, stepDigits, multiple, originMultiple, maximum, minimum);
    ScaleHistory(0);
}

void t_2dgrafikachse::FitRange(double maximum, double minimum) {
    if (!(maximum > minimum) || !std::isfinite(maximum) || !std::isfinite(minimum)) return;
    const int usable = UsableLength();
    const int labelledLimit = usable / ints_[DivisionsPerLabel] - 1;
    const double e = std::abs(step_) / (maximum - minimum) * usable;
    if (labelledLimit >= e) {
        origin_ = step_ > 0 ? std::max(minimum, origin_) : std::min(maximum, origin_);
        pixelsPerDivision_ = std::max(1, static_cast<int>(std::ceil(e)) - 1);
        lowestOrigin_ = minimum;
        highestOrigin_ = maximum;
        highestPixels_ = labelledLimit;
        UpdateMapping();
        RequestRedraw();
    }
}

bool t_2dgrafikachse::ShiftOneStep(bool forwards) {
    const double low = std::min(lowestOrigin_, highestOrigin_);
    const double high = std::max(lowestOrigin_, highestOrigin_);
    double next = origin_;
    if (IsLinear()) {
        if (forwards) {
            next = origin_ + step_;
            const double farEnd =
                next + static_cast<double>(UsableLength()) / pixelsPerDivision_ * step_;
            if (farEnd < low || farEnd > high) return false;
        } else {
            next = origin_ - step_;
            if (next < low || next > high) return false;
        }
    } else if (ints_[ScaleType] == Log10) {
        next = NextLogTick(forwards, origin_);
        if (!(next > 0)) return false;
    } else {
        return false;
    }
    if (next == origin_) return false;
    origin_ = next;
    SetFlag(ScaleChangedBit, true);
    UpdateMapping();
    RequestRedraw();
    return true;
}

void t_2dgrafikachse::UpdatePixelLimits() {
    const int usable = UsableLength();
    if (IsLinear()) {
        lowestPixels_ = 3;
        highestPixels_ = std::max(lowestPixels_, usable / ints_[DivisionsPerLabel] - 1);
        pixelsPerDivision_ = std::clamp(pixelsPerDivision_, lowestPixels_, highestPixels_);
    } else {
        highestPixels_ = std::max(1, usable - 2);
        lowestPixels_ = std::max(1, static_cast<int>(std::lround(highestPixels_ / 6.0)) - 1);
        pixelsPerDecade_ = std::clamp(pixelsPerDecade_, lowestPixels_, highestPixels_);
    }
    UpdateMapping();
}

int t_2dgrafikachse::DecimalsForLabels() const {
    const double labelled = std::abs(step_ * ints_[DivisionsPerLabel]);
    int shown = 0;
    FormatNumber(kAutomaticDecimals, RoundSignificant(6, false, 1, labelled), &shown);
    int originShown = 0;
    FormatNumber(kAutomaticDecimals, RoundSignificant(6, false, 1, FirstTick(true, true)),
                 &originShown);
    return std::clamp(std::max(shown, originShown), 0, 4);
}

void t_2dgrafikachse::ApplyHistory(const HistoryEntry& entry) {
    pixelsPerDivision_ = std::max(1, entry.pixelsPerDivision);
    t_grafikachse::ApplyHistory(entry);
}

bool t_2dgrafikachse::Load(const t_reginifile& store, std::string_view key) {
    if (persistenceMode != 0 && persistenceMode != 1) return false;
    const std::string k(key);
    const auto items = charttext::Split(store.ReadText(k), ',');
    if (items.size() < 7) return false;
    double v[7] = {};
    bool ok[7] = {};
    for (size_t i = 0; i < 7; ++i)
        ok[i] = charttext::ReadReal(items[i], v[i]) && std::isfinite(v[i]);
    if (ok[0] && v[0] >= 1 && v[0] <= 100000) pixelsPerDivision_ = static_cast<int>(v[0]);
    if (ok[1] && v[1] >= 1 && v[1] <= 1000) ints_[DivisionsPerLabel] = static_cast<int>(v[1]);
    if (ok[2] && std::abs(v[2]) <= 10000) origin_ = v[2];
    if (ok[3] && std::abs(v[3]) >= 0.001 && std::abs(v[3]) <= 10000) step_ = v[3];
    if (ok[4] && v[4] >= -1 && v[4] <= 4) ints_[LabelDecimals] = static_cast<int>(v[4]);
    if (ok[5]) {
        const int word = static_cast<int>(v[5]);
        if ((word & 0xFF) <= 4 && word >= 0) {
            ints_[TitlePosition] = word & 0xFF;
            verticalTitle_ = (word & 0x100) != 0;
        }
    }
    if (ok[6] && v[6] >= -10 && v[6] <= 10) axisShift_ = static_cast<int>(v[6]);
    if (persistenceMode == 1) {
        const auto more = charttext::Split(store.ReadText(k + "-2"), ',');
        if (more.size() >= 6) {
            double w[6] = {};
            bool good[6] = {};
            for (size_t i = 0; i < 6; ++i)
                good[i] = charttext::ReadReal(more[i], w[i]) && std::isfinite(w[i]);
            if (good[0] && w[0] >= 1 && w[0] <= 100000) ints_[Length] = static_cast<int>(w[0]);
            if (good[1]) tickAnchor_ = w[1];
            if (good[2] && w[2] >= 0 && w[2] <= 4) ints_[ScaleType] = static_cast<int>(w[2]);
            if (good[3] && w[3] >= 1 && w[3] <= 100000) pixelsPerDecade_ = static_cast<int>(w[3]);
            if (good[4]) logarithmBase = w[4];
            if (good[5] && w[5] >= 0 && w[5] <= 4) subdivision_ = static_cast<int>(w[5]);
        }
    }
    UpdateMapping();
    return true;
}

void t_2dgrafikachse::Save(t_reginifile& store, std::string_view key) const {
    if (persistenceMode != 0 && persistenceMode != 1) return;
    const int word = ints_[TitlePosition] | (verticalTitle_ ? 0x100 : 0);
    char text[200];
    std::snprintf(text, sizeof text, "%d,%d,%f,%f,%d,%d,%d", pixelsPerDivision_,
                  ints_[DivisionsPerLabel], origin_, step_, ints_[LabelDecimals], word, axisShift_);
    const std::string k(key);
    store.WriteText(k, text);
    if (persistenceMode == 1) {
        std::snprintf(text, sizeof text, "%d,%f,%d,%d,%f,%d", ints_[Length], tickAnchor_,
                      ints_[ScaleType], pixelsPerDecade_, logarithmBase, subdivision_);
        store.WriteText(k + "-2", text);
    }
}
