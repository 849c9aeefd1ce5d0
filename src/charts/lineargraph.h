#pragma once
#include "charts/grafikobject.h"

// A straight line y = intercept + slope × x, or, with the vertical flag, x = intercept.
//
// Settings: under key + "-Grafik" the drawing-object text form; under the key itself
// "slope,intercept,vertical" ("%f,%f,%d").
class t_lineargraph : public t_2dgrafikobject {
public:
    explicit t_lineargraph(const t_pen& pen = t_pen{});

    void Assign(const t_drawobject& other) override;
    std::unique_ptr<t_drawobject> Clone() const override;

    // Each setter asks for a redraw only when the value changes.
    void SetSlope(double slope);
    void SetIntercept(double intercept);
    void SetVertical(bool vertical);
    double Slope() const { return slope_; }
    double Intercept() const { return intercept_; }
    bool IsVertical() const { return vertical_; }

    // The line's own values are read only when the key holds exactly three items; an item
    // that does not read keeps its value, and a change asks for one redraw. Returns whether
    // the key was taken.
    bool Load(const t_reginifile& store, std::string_view key) override;
    // The line clipped to the visible values; nothing on a logarithmic Y axis unless flat.
    void DrawOn(platform::Canvas& canvas, const t_2dgrafikdaten& frame) const override;
    void Save(t_reginifile& store, std::string_view key) const override;

private:
    double slope_ = 0.0;
    double intercept_ = 0.0;
    bool vertical_ = false;
};
