#pragma once

#include <string>

#include "engine/base/ref.hpp"
#include "quenda/entity.hpp"
#include "quenda/map.hpp"

namespace engine {
class Node;
}

// A group's members by member name.
using GroupMembers = Quenda::Map<std::string, Quenda::Entity>;

// What the group builder tells the "group" component of each member.
class GroupMembership {
public:
    virtual ~GroupMembership() = default;

    // The name that identifies the member within its group.
    virtual std::string getMemberName() const = 0;
    virtual void setGroup(const engine::RefPtr<GroupMembers>& members, engine::Node* groupNode) = 0;
    virtual void setLeaderMember(bool leader) = 0;
    // None when no member carries the leader's name.
    virtual void setLeaderEntity(Quenda::Entity* leader) = 0;
};
