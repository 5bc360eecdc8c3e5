#pragma once

#include <string>
#include <vector>

#include "data/data_value.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"
#include "engine/scene/node.hpp"
#include "game/factory/group_membership.hpp"
#include "quenda/component.hpp"

// One member of a group built from a group prototype (kind "group"): its name in the group, the
// member table and group node every member shares, and the group's leader. The table lives as long
// as any member holds it, so no member sees it freed under it.
class GroupComponent : public Quenda::Component, public GroupMembership {
    QUENDA_CLASS_NAME(GroupComponent)
public:
    static constexpr const char* KIND = "group";

    static engine::RefPtr<GroupComponent> create(const std::string& name);
    bool init(const std::string& name);
    void onIntoPool() override;
    // Drops the member's share of the table and node; the last holder frees them.
    void cleanup();

    // "name" and "offset" (metres; a list of two numbers, else (0, 0)).
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    std::string getMemberName() const override { return _name; }
    void setGroup(const engine::RefPtr<GroupMembers>& members, engine::Node* groupNode) override;
    void setLeaderMember(bool leader) override { _isLeader = leader; }
    void setLeaderEntity(Quenda::Entity* leader) override { _leader = engine::WeakRef<Quenda::Entity>(leader); }

    const std::string& getName() const { return _name; }
    bool isLeader() const { return _isLeader; }
    // None when the group has no leader or it is gone.
    Quenda::Entity* getLeader() const;
    GroupMembers* getMembers() const { return _members.get(); }
    engine::Node* getGroupNode() const { return _groupNode.get(); }
    const engine::Vec2& getOffset() const { return _offset; }

    // The removal step of the game driver. A leader hands back every other member still in the
    // world (they go with it) and takes the group node off its parent; any other member leaves the
    // table and hands back nothing. A second call hands back nothing.
    std::vector<engine::RefPtr<Quenda::Entity>> leave();

private:
    friend class Quenda::Component;
    GroupComponent() = default;

    std::string _name;
    bool _isLeader = false;
    bool _left = false;
    engine::WeakRef<Quenda::Entity> _leader;
    engine::RefPtr<GroupMembers> _members;
    engine::RefPtr<engine::Node> _groupNode;
    engine::Vec2 _offset{0, 0};
};
