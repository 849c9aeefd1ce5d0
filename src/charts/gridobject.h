#pragma once
#include "charts/drawobject.h"

// The grid of a chart: vertical lines through the X anchor every X distance, horizontal lines
// through the Y anchor every Y distance, or only their crossings.
//
// Distance modes (X and Y each): 0 the axis step, 1 the step times the divisions per labelled
// tick, 2 the distance field. A distance field of 0 switches that direction off in every
// mode. Show modes: 0 lines, 1 a pixel at each crossing, 2 a small cross at each crossing.
//
// Settings: key + "-Param1" the drawing-object text form (pen); key + "-Param2"
// "%g,%g,%g,%g,%d,%d,%d" with X anchor, X distance, Y anchor, Y distance, show mode,
// X distance mode, Y distance mode.
class t_2dgrafikdaten;

class t_gridobject : public t_drawobject {
public:
    static constexpr int kDefaultColourIndex = 4;

    t_gridobject();

    void Assign(const t_drawobject& other) override;
    std::unique_ptr<t_drawobject> Clone() const override;

    // The modes of SetDistanceMode, and the axes of SetDistance and SetAnchor.
    struct ModeOf {
        enum : int { X = 0, Y = 1, Show = 2 };
    };
    // What Distance gives.
    struct DistanceKind {
        enum : int { AnchorX = 0, AnchorY = 1, DistanceX = 2, DistanceY = 3 };
    };

    // value 0..2, else ignored.
    void SetDistanceMode(int which, int value);
    int DistanceMode(int which) const; // -1 for an unknown `which`
    // which: X or Y; a value that is not finite is ignored.
    void SetDistance(int which, double value);
    void SetAnchor(int which, double value);
    // 0 for any other kind.
    double Distance(int which) const;

    // Nothing is read unless "-Param2" has exactly seven items; then "-Param1" too. Items
    // that do not read (or modes outside 0..2) keep their values. Returns whether "-Param2"
    // was taken.
    bool Load(const t_reginifile& store, std::string_view key) override;
    // Lines (or crossings) over the plot of the frame, with the pen on the canvas.
    void DrawOn(platform::Canvas& canvas, const t_2dgrafikdaten& frame) const;
    void Save(t_reginifile& store, std::string_view key) const override;

private:
    double anchor_[2] = {0.0, 0.0};
    double distance_[2] = {10.0, 10.0};
    int distanceMode_[2] = {0, 0};
    int showMode_ = 0;
};
