#include "acquisition/sensordaten.h"

#include "base/numbertext.h"

t_sensordaten::t_sensordaten() = default;

bool t_sensordaten::GetState(int kind) const {
    switch (kind) {
    case HasReading:
        return values_.Used() > 0 || invalid_;
    case HasValue:
        return values_.Used() > 0;
    case Stable:
        return !invalid_ && values_.State(t_doubleringarray::StateKind::Full) &&
               (spanLimit_ == 0.0 || Span() <= spanLimit_);
    default:
        return false;
    }
}

void t_sensordaten::SetDepth(int value) {
    if (locked || value < kMinDepth || value > kMaxDepth || value == depth_) return;
    depth_ = value;
    values_.SetCount(value);
    values_.Reset();
    changed(DepthChanged);
}

void t_sensordaten::SetParameter(int kind, double x) {
    if (locked) return;
    if (kind == ParameterKind::Offset) {
        offset_ = x;
        savedOffset_ = x;
        values_.Reset();
    } else if (kind == ParameterKind::SpanLimit) {
        spanLimit_ = x;
    }
}

void t_sensordaten::Put(bool invalid, double x) {
    if (locked) return;
    invalid_ = invalid;
    if (invalid) {
        values_.Reset();
        changed(InvalidReading);
    } else {
        values_.Add(x - offset_);
        changed(ValueAdded);
    }
}

void t_sensordaten::Clear(int mode) {
    if (locked) return;
    values_.Reset();
    invalid_ = mode == ClearMode::MarkInvalid;
    changed(invalid_ ? InvalidReading : Cleared);
}

void t_sensordaten::Zero(bool reset) {
    if (locked) return;
    if (reset)
        offset_ = 0.0;
    else if (values_.Used() > 0)
        offset_ += values_.Mean();
    changed(OffsetChanged);
}

void t_sensordaten::KeepZero(bool restore) {
    if (locked) return;
    if (!restore) {
        savedOffset_ = offset_;
    } else if (savedOffset_ != offset_) {
        offset_ = savedOffset_;
        values_.Reset();
        changed(OffsetChanged);
    }
}

std::string t_sensordaten::Text(int decimals, double factor) const {
    if (invalid_) return "*****";
    if (values_.Used() > 0) return FormatNumber(decimals, values_.Mean() * factor);
    return "-----";
}
