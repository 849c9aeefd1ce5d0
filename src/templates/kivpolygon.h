#pragma once
#include "templates/item.h"

// A polygon mirror: N plane surfaces (3 to 36) with their calibrated angular errors in X and
// Y (seconds of arc, one per surface). Values 1 to 5 are kept but unused.
//
// Lines 2 + b hold the surfaces 10b + 1 … 10b + k (k = min(N − 10b, 10)): the k X errors,
// then the k Y errors, all separated by ";".
class t_kivpolygon : public t_item {
public:
    static constexpr int kMinSurfaces = 3;
    static constexpr int kMaxSurfaces = 36;
    struct ValueIndex {
        enum : int {
            Surfaces = 0, // N
            Pitch = 100,  // read only: 360 / N rounded to 3 decimals (0 without surfaces)
        };
    };

    t_kivpolygon();
    std::unique_ptr<t_item> NewOfSameClass() const override;

    double GetValue(int index) const override;
    // Surfaces takes N only when it rounds to 3 … 36, and resizes both error lists.
    void SetValue(int index, double value) override;
    std::string GetLine(int line) const override;
    void SetLine(int line, const std::string& text) override;
    // A polygon needs its name and a usable number of surfaces; one read from a file with
    // N outside 3 … 36 would have no pitch and is dropped.
    bool IsValid(int mode) const override;
    void Assign(const t_item& other) override;

    int Surfaces() const { return GetInt(ValueIndex::Surfaces); }
    // The nominal angle of surface i + 1: i / N × 360 for 0 ≤ i < N, else -1.
    double SurfaceAngle(int i) const;
    double XError(int surface) const;
    double YError(int surface) const;
    void SetError(int surface, double x, double y);

    // "Polygon  -  N=%d"
    static std::string DefaultName(int surfaces);

private:
    std::vector<double> xErrors_, yErrors_;
};
