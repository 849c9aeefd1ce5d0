#include "charts/lineargraph.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "settings/reginifile.h"

#include <cmath>

namespace {

// What a line's key is followed by in the key of its pen.
constexpr char kPenKeySuffix[] = "-Grafik";

} // namespace

t_lineargraph::t_lineargraph(const t_pen& pen) : t_2dgrafikobject(pen) {}

void t_lineargraph::Assign(const t_drawobject& other) {
    t_2dgrafikobject::Assign(other);
    const auto* line = dynamic_cast<const t_lineargraph*>(&other);
    if (!line || line == this) return;
    slope_ = line->slope_;
    intercept_ = line->intercept_;
    vertical_ = line->vertical_;
}

std::unique_ptr<t_drawobject> t_lineargraph::Clone() const {
    auto copy = std::make_unique<t_lineargraph>();
    CloneInto(*copy);
    return copy;
}

void t_lineargraph::SetSlope(double slope) {
    if (slope == slope_ || !std::isfinite(slope)) return;
    slope_ = slope;
    RequestRedraw();
}

void t_lineargraph::SetIntercept(double intercept) {
    if (intercept == intercept_ || !std::isfinite(intercept)) return;
    intercept_ = intercept;
    RequestRedraw();
}

void t_lineargraph::SetVertical(bool vertical) {
    if (vertical == vertical_) return;
    vertical_ = vertical;
    RequestRedraw();
}

bool t_lineargraph::Load(const t_reginifile& store, std::string_view key) {
    t_drawobject::Load(store, std::string(key) + kPenKeySuffix);
    const auto items = charttext::Split(store.ReadText(key), ',');
    if (items.size() != 3) return false;
    double slope = slope_, intercept = intercept_;
    charttext::ReadReal(items[0], slope);
    charttext::ReadReal(items[1], intercept);
    bool valid = false;
    const int vertical = ParseInteger(items[2], 0, 0, 0, &valid);
    const bool newVertical = valid ? vertical != 0 : vertical_;
    if (slope == slope_ && intercept == intercept_ && newVertical == vertical_) return true;
    slope_ = slope;
    intercept_ = intercept;
    vertical_ = newVertical;
    RequestRedraw();
    return true;
}

void t_lineargraph::Save(t_reginifile& store, std::string_view key) const {
    t_drawobject::Save(store, std::string(key) + kPenKeySuffix);
    store.WriteText(key, FormatString("%f,%f,%d", {slope_, intercept_, vertical_ ? 1 : 0}));
}
