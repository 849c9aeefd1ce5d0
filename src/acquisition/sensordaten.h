#pragma once
#include "values/arrayobjects.h"

#include <functional>
#include <string>

// One measuring channel of a sensor: a sliding window of the latest values with mean, span,
// a stability verdict and a zero offset.
class t_sensordaten {
public:
    // What changed (OnChange): a value added, the window cleared, an invalid reading arrived,
    // the depth or the offset changed.
    enum Change {
        ValueAdded = 0,
        Cleared = 1,
        InvalidReading = 2,
        DepthChanged = 3,
        OffsetChanged = 4
    };
    enum StateKind { HasReading = 0, HasValue = 1, Stable = 2 };
    struct ParameterKind {
        enum : int { Offset = 0, SpanLimit = 1 };
    };
    struct ClearMode {
        enum : int { Empty = 0, MarkInvalid = 1 };
    };
    static constexpr int kMinDepth = 1, kMaxDepth = 100, kInitialDepth = 10;

    t_sensordaten();

    bool GetState(int kind) const;
    // The window's mean (the offset already removed); 0 for an empty window.
    double Mean() const { return values_.Used() > 0 ? values_.Mean() : 0.0; }
    double Span() const { return values_.Used() > 0 ? values_.Range() : 0.0; }
    int Count() const { return values_.Used(); }
    int Depth() const { return depth_; }
    double Offset() const { return offset_; }
    double SpanLimit() const { return spanLimit_; }
    bool Invalid() const { return invalid_; }

    void SetDepth(int value);
    // The offset (also kept as the saved one; the window is emptied) or the span limit.
    void SetParameter(int kind, double x);
    void Put(bool invalid, double x);
    // Empties the window; ClearMode::MarkInvalid also marks the channel invalid.
    void Clear(int mode);
    // Reset: offset 0; else the current mean becomes the zero point.
    void Zero(bool reset);
    // false keeps the offset, true brings the kept one back.
    void KeepZero(bool restore);
    // "*****" while invalid, the mean × factor with `decimals`, or "-----" without values.
    std::string Text(int decimals, double factor) const;

    std::string name;
    bool locked = false;
    bool present = false; // a reading is present (written by the measurement)
    std::function<void(t_sensordaten& channel, int change)> OnChange;

private:
    void changed(int code) {
        if (OnChange) OnChange(*this, code);
    }

    int depth_ = kInitialDepth;
    t_doubleringarray values_{kInitialDepth, 3};
    double offset_ = 0.0;
    double spanLimit_ = 0.0;
    bool invalid_ = false;
    double savedOffset_ = 0.0;
};
