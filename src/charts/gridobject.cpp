#include "charts/gridobject.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "settings/reginifile.h"

#include <cmath>

namespace {

// What a grid's key is followed by in the keys of its pen and of its layout.
constexpr char kPenKeySuffix[] = "-Param1";
constexpr char kLayoutKeySuffix[] = "-Param2";

} // namespace

t_gridobject::t_gridobject() : t_drawobject(t_pen{0, 1, kStandardColours[kDefaultColourIndex]}) {}

void t_gridobject::Assign(const t_drawobject& other) {
    t_drawobject::Assign(other);
    const auto* grid = dynamic_cast<const t_gridobject*>(&other);
    if (!grid || grid == this) return;
    for (int i = 0; i < 2; ++i) {
        anchor_[i] = grid->anchor_[i];
        distance_[i] = grid->distance_[i];
        distanceMode_[i] = grid->distanceMode_[i];
    }
    showMode_ = grid->showMode_;
}

std::unique_ptr<t_drawobject> t_gridobject::Clone() const {
    auto copy = std::make_unique<t_gridobject>();
    CloneInto(*copy);
    return copy;
}

void t_gridobject::SetDistanceMode(int which, int value) {
    if (value < 0 || value > 2) return;
    int* target = which == ModeOf::X || which == ModeOf::Y ? &distanceMode_[which]
                  : which == ModeOf::Show                  ? &showMode_
                                                           : nullptr;
    if (!target || *target == value) return;
    *target = value;
    RequestRedraw();
}

int t_gridobject::DistanceMode(int which) const {
    if (which == ModeOf::X || which == ModeOf::Y) return distanceMode_[which];
    return which == ModeOf::Show ? showMode_ : -1;
}

void t_gridobject::SetDistance(int which, double value) {
    if ((which != ModeOf::X && which != ModeOf::Y) || !std::isfinite(value) ||
        distance_[which] == value)
        return;
    distance_[which] = value;
    RequestRedraw();
}

void t_gridobject::SetAnchor(int which, double value) {
    if ((which != ModeOf::X && which != ModeOf::Y) || !std::isfinite(value) ||
        anchor_[which] == value)
        return;
    anchor_[which] = value;
    RequestRedraw();
}

double t_gridobject::Distance(int which) const {
    switch (which) {
    case DistanceKind::AnchorX:
        return anchor_[0];
    case DistanceKind::AnchorY:
        return anchor_[1];
    case DistanceKind::DistanceX:
        return distance_[0];
    case DistanceKind::DistanceY:
        return distance_[1];
    default:
        return 0.0;
    }
}

bool t_gridobject::Load(const t_reginifile& store, std::string_view key) {
    const std::string k(key);
    const auto items = charttext::Split(store.ReadText(k + kLayoutKeySuffix), ',');
    if (items.size() != 7) return false;
    charttext::ReadReal(items[0], anchor_[0]);
    charttext::ReadReal(items[1], distance_[0]);
    charttext::ReadReal(items[2], anchor_[1]);
    charttext::ReadReal(items[3], distance_[1]);
    int* modes[3] = {&showMode_, &distanceMode_[0], &distanceMode_[1]};
    for (int i = 0; i < 3; ++i) {
        bool valid = false;
        const int mode = ParseInteger(items[static_cast<size_t>(4 + i)], 0, 0, 2, &valid);
        if (valid) *modes[i] = mode;
    }
    t_drawobject::Load(store, k + kPenKeySuffix);
    RequestRedraw();
    return true;
}

void t_gridobject::Save(t_reginifile& store, std::string_view key) const {
    const std::string k(key);
    t_drawobject::Save(store, k + kPenKeySuffix);
    store.WriteText(
        k + kLayoutKeySuffix,
        FormatString("%g,%g,%g,%g,%d,%d,%d", {anchor_[0], distance_[0], anchor_[1], distance_[1],
                                              showMode_, distanceMode_[0], distanceMode_[1]}));
}
