#pragma once
#include "templates/item.h"

#include <optional>

class t_itemlist;
class t_kivpolygon;

// A measurement template: how many positions per cycle, where they lie, how many cycles,
// how the table is driven between positions, which channels are logged and where the
// corrections come from (a polygon, the template's own values, or none).
//
// Values: 0 kind (0 full circle, 1 pitch circle, 2 pitch circle with variable differences),
// 1 positions per cycle N, 2 explicit-positions flag, 3 first position (°), 4 angle difference
// (°), 5 cycles, 6 procedure (0 linear, 1 quasi-pilgrim, 2 pendulum), 7 startup way,
// 8 turn-back way, 9 flags, 10 and 11 reserved.
class t_kivvorlage : public t_item {
public:
    enum Kind { FullCircle = 0, PitchCircle = 1, VariablePitch = 2 };
    enum Flag {
        LogX = 0,
        LogY = 1,
        Unidirectional = 2,
        PolygonCorrection = 3,
        NoCorrection = 4,
        UsesPolygon = 8, // derived: bit 3 set and the polygon resolved
    };

    t_kivvorlage();
    std::unique_ptr<t_item> NewOfSameClass() const override;

    // 1: N_poly + 1 for a full circle over a polygon; 4: the polygon's pitch when a polygon is
    // used; 100: the measuring span; 101: N_poly when a polygon is used, else 0.
    double GetValue(int index) const override;
    void SetValue(int index, double value) override;
    // Line 2 the record template, line 3 the polygon name, lines 4 + b the position blocks;
    // GetLine(101) is the name of the polygon in use.
    std::string GetLine(int line) const override;
    void SetLine(int line, const std::string& text) override;
    // Completes position blocks that a file did not hold (see SetLine).
    bool AcceptLoaded() override;
    void Assign(const t_item& other) override;

    bool HasFlag(int bit) const;
    void SetFlag(int bit, bool on);

    // Position i: what 0 nominal position, 1/2 X/Y correction, 3/4 X/Y correction of the
    // polygon surface met at position i; 0 outside.
    double PointValue(int i, int what) const;
    // Index (0 … N_poly − 1) of the polygon surface met at position i.
    int SurfaceOf(int i) const;
    void Recalculate();
    // Ascending positions (with their corrections); false when two positions are equal.
    bool SortPositions();
    std::string DisplayName() const;
    // Links the polygon of `polygons` named `name` (or the stored polygon name).
    void ResolvePolygon(const std::optional<std::string>& name, const t_itemlist& polygons);

    const t_kivpolygon* Polygon() const { return polygon_; }
    int PositionCount() const { return static_cast<int>(positions_.size()); }
    void SetPoint(int i, double position, double xCorrection, double yCorrection);

    std::string recordTemplate; // the record template, in its stored (alias) form
    std::string polygonName;
    int surfaceOrder = 0; // 0 ascending, else descending; per measurement
    int firstSurface = 1; // polygon surface at the first position; per measurement

private:
    void resizePoints(int n);

    const t_kivpolygon* polygon_ = nullptr; // not owned: an entry of the polygon list
    std::vector<double> positions_, xCorrections_, yCorrections_;
    std::vector<int> absentBlocks_; // position blocks a loaded file did not hold
};
