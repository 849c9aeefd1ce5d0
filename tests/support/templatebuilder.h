#pragma once
#include "templates/itemlist.h"
#include "templates/kivvorlage.h"

#include <string>

// Measurement templates for tests and benchmarks, set up by what they mean instead of by value
// index. Each setter changes that one thing of the template at once; what is not set keeps the
// template's default.
class TemplateBuilder {
public:
    using Value = t_kivvorlage::ValueIndex;

    // A pitch circle from 0° over `positions` positions and `cycles` cycles; the angle
    // difference stays the template's default until Step sets it.
    static TemplateBuilder PitchCircle(int positions, int cycles) {
        TemplateBuilder b;
        b.Kind(t_kivvorlage::PitchCircle).Positions(positions).FirstPosition(0).Cycles(cycles);
        return b;
    }

    TemplateBuilder& Kind(int kind) { return set(Value::Kind, kind); }
    TemplateBuilder& Positions(int n) { return set(Value::Positions, n); }
    TemplateBuilder& FirstPosition(double degrees) { return set(Value::FirstPosition, degrees); }
    TemplateBuilder& Step(double degrees) { return set(Value::Step, degrees); }
    TemplateBuilder& Cycles(int n) { return set(Value::Cycles, n); }
    TemplateBuilder& Procedure(int procedure) { return set(Value::Procedure, procedure); }
    TemplateBuilder& Unidirectional(bool on = true) {
        return flag(t_kivvorlage::Unidirectional, on);
    }
    TemplateBuilder& LogX(bool on = true) { return flag(t_kivvorlage::LogX, on); }
    TemplateBuilder& LogY(bool on = true) { return flag(t_kivvorlage::LogY, on); }
    // The corrections of polygon `name` of `polygons`. The polygon is linked when the
    // template is built, after everything else, as the program does with a template it loads.
    TemplateBuilder& PolygonCorrection(const std::string& name, const t_itemlist& polygons) {
        polygonName_ = name;
        polygons_ = &polygons;
        return *this;
    }
    // The measurement meets the polygon surfaces in ascending (0) or descending order, from
    // surface `first` on.
    TemplateBuilder& SurfaceOrder(int order, int first) {
        t_.surfaceOrder = order;
        t_.firstSurface = first;
        return *this;
    }

    t_kivvorlage Build() const {
        t_kivvorlage t = t_;
        if (polygons_) {
            t.SetFlag(t_kivvorlage::PolygonCorrection, true);
            t.ResolvePolygon(polygonName_, *polygons_);
        }
        return t;
    }
    operator t_kivvorlage() const { return Build(); }

private:
    TemplateBuilder& set(int index, double value) {
        t_.SetValue(index, value);
        return *this;
    }
    TemplateBuilder& flag(int bit, bool on) {
        t_.SetFlag(bit, on);
        return *this;
    }

    t_kivvorlage t_;
    std::string polygonName_;
    const t_itemlist* polygons_ = nullptr; // not owned
};
