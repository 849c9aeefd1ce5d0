#pragma once
#include "templates/item.h"

#include <optional>

class t_itemlist;
class t_kivpolygon;

// A measurement template: how many positions per cycle, where they lie, how many cycles,
// how the table is driven between positions, which channels are logged and where the
// corrections come from (a polygon, the template's own values, or none).
//
// Values by ValueIndex; 10 and 11 are reserved.
class t_kivvorlage : public t_item {
public:
    struct ValueIndex {
        enum : int {
            Kind = 0,              // Kind
            Positions = 1,         // positions per cycle N
            ExplicitPositions = 2, // flag
            FirstPosition = 3,     // °
            Step = 4,              // angle difference, °
            Cycles = 5,
            Procedure = 6, // Procedure
            StartupWay = 7,
            TurnBackWay = 8,
            Flags = 9, // Flag bits
            // Derived, read only.
            MeasuringSpan = 100,
            PolygonSurfaces = 101, // N_poly when a polygon is used, else 0
        };
    };
    // The lines besides the item's own two (0 and 1).
    struct LineIndex {
        enum : int {
            RecordTemplate = 2,
            PolygonName = 3,
            FirstPositionBlock = 4, // one line for every ten positions
            PolygonInUse = 101,     // read only: the name of the polygon in use
        };
    };
    // What PointValue gives of a position.
    struct PointKind {
        enum : int {
            Position = 0, // nominal
            XCorrection = 1,
            YCorrection = 2,
            XSurfaceCorrection = 3, // of the polygon surface met at the position
            YSurfaceCorrection = 4,
        };
    };
    enum Kind { FullCircle = 0, PitchCircle = 1, VariablePitch = 2 };
    // The order in which the readings of a measurement are taken.
    enum Procedure { Linear = 0, QuasiPilgrim = 1, Pendulum = 2 };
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

    // Positions: N_poly + 1 for a full circle over a polygon; Step: the polygon's pitch when a
    // polygon is used; and the derived values.
    double GetValue(int index) const override;
    void SetValue(int index, double value) override;
    std::string GetLine(int line) const override;
    void SetLine(int line, const std::string& text) override;
    // Completes position blocks that a file did not hold (see SetLine).
    bool AcceptLoaded() override;
    void Assign(const t_item& other) override;

    bool HasFlag(int bit) const;
    void SetFlag(int bit, bool on);

    // PointKind `what` of position i; 0 outside.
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
