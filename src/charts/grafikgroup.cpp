#include "charts/grafikgroup.h"

#include <algorithm>

t_grafikgroup::t_grafikgroup(const t_pen& pen) : t_2dgrafikobject(pen) {}

t_grafikgroup::~t_grafikgroup() {
    DetachAll();
}

std::unique_ptr<t_drawobject> t_grafikgroup::Clone() const {
    auto copy = std::make_unique<t_grafikgroup>();
    CloneInto(*copy);
    return copy;
}

bool t_grafikgroup::Attach(t_2dgrafikobject* member) {
    if (!member || member == this) return false;
    if (member->group_ == this) return true;
    if (member->group_) member->group_->Detach(member);
    members_.push_back(member);
    member->group_ = this;
    return true;
}

bool t_grafikgroup::Detach(t_2dgrafikobject* member) {
    const auto found = std::find(members_.begin(), members_.end(), member);
    if (found == members_.end()) return false;
    members_.erase(found);
    member->group_ = nullptr;
    return true;
}

void t_grafikgroup::DetachAll() {
    for (t_2dgrafikobject* member : members_)
        member->group_ = nullptr;
    members_.clear();
}

void t_grafikgroup::ApplyStyleToMembers(bool withVisibility) {
    // By index: a change receiver may detach members while we go.
    for (size_t i = 0; i < members_.size(); ++i) {
        t_2dgrafikobject* member = members_[i];
        if (Pen()) member->SetPen(*Pen());
        if (withVisibility) member->SetVisible(IsVisible());
    }
}
