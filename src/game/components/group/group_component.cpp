/*
 * Keeps one entity's tie to its group and undoes it when the entity goes. inflate() sets only the
 * name and the offset; the shared table, the group node and the leader come in through the
 * setters, and until then getLeader() answers null and leave() finds nothing to undo. init() and
 * the return to the pool both run cleanup(), so a reused component holds nothing of an earlier
 * group.
 */
#include "game/components/group/group_component.hpp"

#include <cmath>

#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

engine::RefPtr<GroupComponent> GroupComponent::create(const std::string& name) {
    return createPooled<GroupComponent>(name);
}

bool GroupComponent::init(const std::string& name) {
    cleanup();
    _name = name;
    return true;
}

void GroupComponent::onIntoPool() { cleanup(); }

void GroupComponent::cleanup() {
    _name.clear();
    _isLeader = false;
    _left = false;
    _leader = {};
    _members = nullptr;
    _groupNode = nullptr;
    _offset = engine::Vec2(0, 0);
}

engine::RefPtr<Quenda::Component> GroupComponent::inflate(const DataMap& record, const DataMap*) {
    engine::RefPtr<GroupComponent> group = create(ValueMapUtils::tryGetString("name", record, ""));
    if (!group) return nullptr;
    const engine::Vec2 offset = ValueMapUtils::tryGetVec2("offset", record, engine::Vec2(0, 0));
    // A placement that is not a number would reach the body.
    if (std::isfinite(offset.x) && std::isfinite(offset.y)) group->_offset = offset;
    return group;
}

void GroupComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId(), &GroupComponent::inflate); }

void GroupComponent::setGroup(const engine::RefPtr<GroupMembers>& members, engine::Node* groupNode) {
    _members = members;
    _groupNode = engine::RefPtr<engine::Node>(groupNode);
}

// A live weak reference is not enough: an entity marked as deleted may still be held somewhere,
// and it counts as gone here.
Quenda::Entity* GroupComponent::getLeader() const {
    Quenda::Entity* leader = _leader.get();
    return leader && !leader->isDeleted() ? leader : nullptr;
}

std::vector<engine::RefPtr<Quenda::Entity>> GroupComponent::leave() {
    std::vector<engine::RefPtr<Quenda::Entity>> others;
    if (_left) return others;
    // Set before any work, because a leader leaves the table as it is and a second call would
    // otherwise list the same members again.
    _left = true;
    Quenda::Entity* self = getOwner();
    if (!_isLeader) {
        // Only its own entry: a later member of the same name may have replaced it.
        if (_members && _members->getObject(_name) == self) _members->removeObject(_name);
        return others;
    }
    if (_members) {
        // The list holds counted references, so the members stay alive for the caller even if
        // their own leave() then takes them out of the table.
        for (const auto& [name, member] : *_members)
            if (member && member.get() != self && !member->isDeleted()) others.push_back(member);
    }
    if (_groupNode) _groupNode->removeFromParent();
    return others;
}
