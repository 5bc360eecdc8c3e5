/*
 * Switches a set of touch handlers together and reports whether the set is enabled, without owning
 * the members or the parent. watch() pairs each pointer with a weak reference where the element is
 * reference-counted, and isGone() is asked before that pointer is dereferenced. Switching runs
 * down through the members, while the enabled query climbs the chain of parents.
 */
#include "lirana/touch_group.hpp"

#include <algorithm>

namespace Lirana {

engine::RefPtr<TouchGroup> TouchGroup::create(const std::string& name) {
    return engine::RefPtr<TouchGroup>(new TouchGroup(name));
}

TouchGroup::Member TouchGroup::watch(TouchProtocol* element) {
    // TouchProtocol does not derive from Ref, so only the runtime type can tell. A null or
    // uncounted element gives null here, isGone() then stays false, and the element must outlive
    // its entry.
    auto* counted = dynamic_cast<engine::Ref*>(element);
    return Member{element, engine::WeakRef<engine::Ref>(counted), counted != nullptr};
}

bool TouchGroup::isTouchEnabled() const {
    if (!_enabled) return false;
    if (!_parent.element || isGone(_parent)) return true;
    return _parent.element->isTouchEnabled();
}

void TouchGroup::setTouchEnabled(bool enabled) {
    _enabled = enabled;
    engine::RefPtr<TouchGroup> hold(this);   // a member's switch may let go of the group
    std::vector<Member> members = _members;  // ... or change the members
    for (const Member& m : members)
        if (!isGone(m)) m.element->setTouchEnabled(enabled);
}

void TouchGroup::addMember(TouchProtocol* member) {
    if (!member || member == this) return;
    // A new element can get the address of a dead one, so a stale entry must not count as a
    // duplicate.
    auto same = [member](const Member& m) { return m.element == member && !isGone(m); };
    if (std::any_of(_members.begin(), _members.end(), same)) return;
    _members.push_back(watch(member));
}

void TouchGroup::removeMember(TouchProtocol* member) {
    // Entries whose element has gone are swept out on the same pass.
    _members.erase(std::remove_if(_members.begin(), _members.end(),
                                  [member](const Member& m) { return m.element == member || isGone(m); }),
                   _members.end());
}

std::vector<TouchProtocol*> TouchGroup::getMembers() const {
    std::vector<TouchProtocol*> out;
    for (const Member& m : _members)
        if (!isGone(m)) out.push_back(m.element);
    return out;
}

void TouchGroup::setParent(TouchProtocol* parent) {
    // A group that is its own ancestor would ask itself forever.
    for (auto* up = dynamic_cast<TouchGroup*>(parent); up; up = dynamic_cast<TouchGroup*>(up->getParent()))
        if (up == this) return;
    // Null gets here as well, since the loop has nothing to walk, and clears the parent.
    _parent = watch(parent);
}

TouchProtocol* TouchGroup::getParent() const { return isGone(_parent) ? nullptr : _parent.element; }

}  // namespace Lirana
