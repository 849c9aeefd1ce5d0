#pragma once
#include "charts/drawobject.h"

#include <optional>
#include <vector>

class t_grafikgroup;
class t_2dgrafikdaten;

// One point of a chart object, as the object holds it (factors are not applied).
struct t_grafikpoint {
    double x = 0.0;
    double y = 0.0;
    bool valid = false;
};

// A drawing object that lives inside a chart: curves, straight lines, groups of curves.
//
// Flag bits 20 (draw even when hidden) and 21 (never draw) exclude each other: setting one
// clears the other.
//
// Two display marks serve the chart selection of a measuring record: one emphasises the
// object, the other keeps it in the background. They are plain attributes of the current
// display: no flag bits, not copied by Assign or Clone, not part of any text form.
//
// An object may belong to one t_grafikgroup. Group and member know each other and whichever
// is destroyed first unhooks itself, so neither is left pointing at a dead object.
class t_2dgrafikobject : public t_drawobject {
public:
    static constexpr int AlwaysDrawBit = 20;
    static constexpr int NeverDrawBit = 21;

    using t_drawobject::t_drawobject;
    ~t_2dgrafikobject() override;

    std::unique_ptr<t_drawobject> Clone() const override;

    // The point with the 0-based index, or none outside 0..PointCount()-1.
    virtual std::optional<t_grafikpoint> Point(int index) const;
    virtual int PointCount() const;
    // All points at once, as Point gives them; sources that can reach their values directly
    // do it in one pass, which is what drawing a long curve needs.
    virtual void Points(std::vector<t_grafikpoint>& points) const;
    // The object has a source of points.
    virtual bool IsActive() const;
    // Draws the object inside the chart frame with the tools already on the canvas.
    virtual void DrawOn(platform::Canvas& canvas, const t_2dgrafikdaten& frame) const;

    struct DisplayMark {
        enum : int { Emphasised = 1, Background = 2 };
    };
    // Other numbers than a DisplayMark read false and are not stored.
    bool Mark(int which) const;
    void SetMark(int which, bool on);

    // The group this object belongs to, or none.
    t_grafikgroup* Group() const { return group_; }

protected:
    void FlagChanged(int bit, bool value) override;

private:
    friend class t_grafikgroup;
    t_grafikgroup* group_ = nullptr;
    bool marks_[2] = {false, false};
};
