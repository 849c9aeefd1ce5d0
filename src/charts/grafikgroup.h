#pragma once
#include "charts/grafikobject.h"

#include <vector>

// A style shared by several chart objects: the cycle curves of one direction of rotation
// are drawn with the pen of their group. The group does not own its members.
//
// A member knows its group: destroying a member removes it from the group, destroying the
// group releases all members, and attaching a member to another group moves it there.
class t_grafikgroup : public t_2dgrafikobject {
public:
    explicit t_grafikgroup(const t_pen& pen = t_pen{});
    ~t_grafikgroup() override;

    std::unique_ptr<t_drawobject> Clone() const override; // style only, no members

    // False for none and for the group itself; a member of another group leaves it first.
    bool Attach(t_2dgrafikobject* member);
    // False when the object is not a member.
    bool Detach(t_2dgrafikobject* member);
    void DetachAll();
    const std::vector<t_2dgrafikobject*>& Members() const { return members_; }

    // Copies the group's pen to every member that has a pen (each member's change receiver
    // fires when its pen really changes); with `withVisibility` the members also take the
    // group's visible bit.
    void ApplyStyleToMembers(bool withVisibility = false);

private:
    std::vector<t_2dgrafikobject*> members_;
};
