#pragma once

#include <functional>
#include <string>

#include "engine/base/ref.hpp"
#include "engine/base/value.hpp"
#include "game/factory/group_membership.hpp"

namespace engine {
class Node;
}
namespace Quenda {
class Entity;
}

// Builds entities from prototype records in the current level's world: each declared component is
// inflated and attached, then the "init" phase runs, then the entity joins the world.
class EntityFactory {
public:
    // Builds one joint record of a group with the member map; the physics module provides it.
    using JointBuilder = std::function<void(const engine::ValueMap& joint, GroupMembers& members)>;

    // None when the data index has no such prototype or no level is being built (reported once).
    static engine::RefPtr<Quenda::Entity> createFromPrototype(const std::string& name,
                                                              const engine::ValueMap* instance = nullptr);
    static engine::RefPtr<Quenda::Entity> createFromPrototype(const engine::ValueMap& prototype,
                                                              const engine::ValueMap* instance = nullptr);

    // The members by member name; `groupNode` receives a new node holding their render nodes.
    // An unknown group, or a member without a "group" component, builds nothing: none and a
    // null node.
    static engine::RefPtr<GroupMembers> createFromGroupPrototype(const std::string& name,
                                                                 engine::RefPtr<engine::Node>& groupNode,
                                                                 const engine::ValueMap* instance = nullptr);
    static engine::RefPtr<GroupMembers> createFromGroupPrototype(const engine::ValueMap& group,
                                                                 engine::RefPtr<engine::Node>& groupNode,
                                                                 const engine::ValueMap* instance = nullptr);

    // Gives the entity the name unless a live entity already holds it: the first keeps it.
    static void registerNameIfFree(const std::string& name, Quenda::Entity* entity);

    static void setJointBuilder(JointBuilder builder);
    // Lets every data error be reported again (a new level).
    static void forgetReportedErrors();
};
