#include "charts/grafikobject.h"

#include "charts/grafikgroup.h"

t_2dgrafikobject::~t_2dgrafikobject() {
    if (group_) group_->Detach(this);
}

std::unique_ptr<t_drawobject> t_2dgrafikobject::Clone() const {
    auto copy = std::make_unique<t_2dgrafikobject>(kind, Brush() != nullptr, Font() != nullptr,
                                                   Pen() != nullptr);
    CloneInto(*copy);
    return copy;
}

std::optional<t_grafikpoint> t_2dgrafikobject::Point(int) const {
    return std::nullopt;
}

int t_2dgrafikobject::PointCount() const {
    return 0;
}

bool t_2dgrafikobject::IsActive() const {
    return false;
}

bool t_2dgrafikobject::Mark(int which) const {
    return (which == DisplayMark::Emphasised || which == DisplayMark::Background) &&
           marks_[which - 1];
}

void t_2dgrafikobject::SetMark(int which, bool on) {
    if (which == DisplayMark::Emphasised || which == DisplayMark::Background)
        marks_[which - 1] = on;
}

void t_2dgrafikobject::FlagChanged(int bit, bool value) {
    if (value && bit == AlwaysDrawBit) SetFlag(NeverDrawBit, false);
    if (value && bit == NeverDrawBit) SetFlag(AlwaysDrawBit, false);
    t_drawobject::FlagChanged(bit, value);
}
