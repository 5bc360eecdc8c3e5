/*
 * Builds levels holding group prototypes and checks the entities, joints and scene nodes that come
 * out of them. Each prototype is JSON text put together by member() and group(); start() writes
 * them to the index, builds and enters a level that places them by name, and the tests then look
 * members up through the physics world. The later tests remove members in different orders and
 * watch the leader, the shared member table and the group node. The last one inflates the
 * component directly, without a level.
 */
#include "game/components/group/group_component.hpp"

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_motor_joint.h>
#include <box2d/b2_prismatic_joint.h>

#include <string>
#include <tuple>

#include "data/json_utils.hpp"
#include "game/components/render/render_component.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/body_user_data.hpp"
#include "quenda/entity.hpp"
#include "tests/game/components/spawner/spawner_fixture.hpp"

namespace {

using engine::RefPtr;
using spawner_test::object;

// A member prototype: a box of `size` metres with the group name and offset given.
std::string member(const std::string& name, const std::string& type, float size, float ox, float oy) {
    // The arguments are pasted in as they are, so names must need no JSON escaping. Category
    // Monster with a mask of Platform keeps members from colliding with one another, which leaves
    // the joints alone to hold them. Rotation is left free so that a jointed member can swing.
    return R"({"render": {"image": "coin0.png"}, "physics": {"body": {"type": ")" + type +
           R"(", "fixedRotation": false, "fixtures": [{"kind": "solidbox", "width": )" + std::to_string(size) +
           R"(, "height": )" + std::to_string(size) +
           R"(, "density": 1, "catBits": "Monster", "maskBits": "Platform"}]}},
        "group": {"name": ")" +
           name + R"(", "offset": [)" + std::to_string(ox) + ", " + std::to_string(oy) +
           R"(]}, "init": {"physics": {}}})";
}

// Both members and joints are pasted between brackets, so several must come already joined by
// commas; an empty string gives an empty list, as for the leaderless group.
std::string group(const std::string& leader, const std::string& members, const std::string& joint) {
    return R"({"leader": ")" + leader + R"(", "members": [)" + members + R"(], "joints": [)" + joint + "]}";
}

// One group per joint type; the members start where the joint wants them.
const spawner_test::Records GROUPS = {
    {"g-hanging", group("hook", member("hook", "static", 0.4f, 0, 2) + "," + member("plank", "dynamic", 0.8f, 0, 0),
                        R"({"type": "revolute", "a": "hook", "b": "plank", "anchorA": [0, 0], "anchorB": [0, 2]})")},
    {"g-piston", group("base", member("base", "static", 1, 0, 0) + "," + member("rod", "dynamic", 0.5f, 0, 1),
                       R"({"type": "prismatic", "a": "base", "b": "rod", "axis": [0, 1], "anchorB": [0, -1],
                           "limit": true, "lower": 0, "upper": 2})")},
    {"g-drones", group("left", member("left", "dynamic", 0.5f, -1, 0) + "," + member("right", "dynamic", 0.5f, 1, 0),
                       R"({"type": "distance", "a": "left", "b": "right", "length": 2})")},
    {"g-crawler", group("head", member("head", "dynamic", 0.6f, 0, 0) + "," + member("segment", "dynamic", 0.6f, -1, 0),
                        R"({"type": "motor", "a": "head", "b": "segment", "linearOffset": [-1, 0],
                            "maxForce": 500, "maxTorque": 50})")},
    {"g-leaderless",
     group("nobody", member("a", "dynamic", 0.5f, -1, 0) + "," + member("b", "dynamic", 0.5f, 1, 0), "")},
};

// A test calls start() once before anything else: find() goes through d, which is null until the
// level has been entered.
class GroupTest : public level_test::LevelFixture {
protected:
    // Each group object is 48 x 48 at (x, y) Tiled pixels.
    void start(const std::vector<std::tuple<std::string, int, int>>& placed) {
        // The prototypes must be in the index before the level is built, since its objects refer
        // to them by name.
        spawner_test::writeIndexWith(dir, {}, GROUPS);
        std::string objects;
        int id = 10;
        for (const auto& [name, x, y] : placed) objects += object(id++, x, y, 48, 48, {{"prototype", name}});
        ASSERT_TRUE(build(spawner_test::level(objects)));
        enter();
        d = driver();
    }
    // The live member of that name (member names are unique across the test groups).
    Quenda::Entity* find(const std::string& name) const {
        // The search runs over bodies, so a member is found as long as its body is in the world.
        // Bodies without an entity, or whose entity has no GroupComponent, are passed over, and so
        // is an entity already marked deleted though its body may still be listed.
        for (b2Body* b = d->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
            Quenda::Entity* e = BodyUserData::of(b).getEntity();
            auto* g = e && !e->isDeleted() ? e->getComponent<GroupComponent>() : nullptr;
            if (g && g->getName() == name) return e;
        }
        return nullptr;
    }
    // Neither helper checks for a missing component; pass a member that find() has returned.
    b2Body* bodyOf(Quenda::Entity* e) const { return e->getComponent<PhysicsComponent>()->getBody(); }
    engine::Node* nodeOf(Quenda::Entity* e) const { return e->getComponent<RenderComponent>()->getNode(); }

    GameDriver* d = nullptr;
};

// Centre of a 48-pixel object at Tiled (x, y) in a 12-tile-high map.
b2Vec2 centre(int x, int y) { return b2Vec2(x / 48.0f + 0.5f, (576 - y - 48) / 48.0f + 0.5f); }

TEST_F(GroupTest, MembersStandAtTheGroupsPlaceAndTheirOffsetsInOneSharedNode) {
    start({{"g-drones", 480, 96}, {"g-hanging", 960, 96}});
    // Tiled's y runs down and the world's runs up: (480, 96) gives x = 10 + 0.5 and y = (576 - 96
    // - 48) / 48 + 0.5 = 9.5. With offsets of -1 and 1 the drones stand at x = 9.5 and 11.5.
    const b2Vec2 c = centre(480, 96);
    Quenda::Entity* left = find("left");
    Quenda::Entity* right = find("right");
    ASSERT_TRUE(left && right);
    EXPECT_NEAR(bodyOf(left)->GetPosition().x, c.x - 1, 1e-4);
    EXPECT_NEAR(bodyOf(right)->GetPosition().x, c.x + 1, 1e-4);
    EXPECT_NEAR(bodyOf(right)->GetPosition().y, c.y, 1e-4);
    auto* l = left->getComponent<GroupComponent>();
    auto* r = right->getComponent<GroupComponent>();
    EXPECT_TRUE(l->isLeader());
    EXPECT_FALSE(r->isLeader());
    EXPECT_EQ(r->getLeader(), left);
    // A comparison of pointers: both members must hold the very same table, so that a removal seen
    // by one is seen by the other.
    EXPECT_EQ(l->getMembers(), r->getMembers());
    EXPECT_EQ(l->getMembers()->size(), 2u);
    ASSERT_EQ(l->getGroupNode(), r->getGroupNode());
    EXPECT_EQ(l->getGroupNode()->getParent(), layer.get());
    EXPECT_EQ(nodeOf(right)->getParent(), l->getGroupNode());
    EXPECT_NE(find("hook")->getComponent<GroupComponent>()->getGroupNode(), l->getGroupNode());
}

TEST_F(GroupTest, TheFourJointTypesHoldTheirMembersAfterTwoSeconds) {
    start({{"g-hanging", 240, 48}, {"g-piston", 480, 288}, {"g-drones", 720, 96}, {"g-crawler", 1008, 384}});
    // Counted first, because the loop after the two seconds would pass without checking anything
    // if no joint had been made.
    int joints = 0;
    for (b2Joint* j = d->getPhysicsWorld()->getWorld().GetJointList(); j; j = j->GetNext()) ++joints;
    EXPECT_EQ(joints, 4);
    // Knock every dynamic member so a joint that does not hold lets it go.
    for (const char* name : {"plank", "rod", "right", "segment"})
        bodyOf(find(name))->ApplyLinearImpulseToCenter(b2Vec2(3, 0), true);
    director.advance(2.0f);
    for (b2Joint* j = d->getPhysicsWorld()->getWorld().GetJointList(); j; j = j->GetNext()) {
        const b2Vec2 a = j->GetBodyA()->GetPosition(), b = j->GetBodyB()->GetPosition();
        switch (j->GetType()) {
            case e_revoluteJoint:
                // The hook stands 2 m above the plank, and the plank's anchor is 2 m above its own
                // centre, so the two anchors coincide from the start and must stay together.
                EXPECT_LT((j->GetAnchorA() - j->GetAnchorB()).Length(), 0.05f) << "plank on its hook";
                break;
            case e_prismaticJoint:
                // The rod's anchor is 1 m below its centre, so the joint's travel is b.y - a.y -
                // 1. Limits of 0 and 2 therefore keep the centres 1 to 3 m apart.
                EXPECT_NEAR(b.x, a.x, 0.05f) << "rod on its axis";
                EXPECT_GE(b.y - a.y, 1 - 0.05f);
                EXPECT_LE(b.y - a.y, 3 + 0.05f);
                break;
            case e_distanceJoint: EXPECT_NEAR((b - a).Length(), 2, 0.05f) << "drones apart"; break;
            // A motor joint pulls towards its offset with no more than its maximum force, so it
            // may lag after the knock and gets a wider tolerance than the rigid joints.
            case e_motorJoint: EXPECT_LT((b - a - b2Vec2(-1, 0)).Length(), 0.5f) << "segment behind the head"; break;
            default: ADD_FAILURE() << "unexpected joint";
        }
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(GroupTest, RemovingTheLeaderTakesTheGroupAndAMemberOnlyItself) {
    start({{"g-crawler", 480, 384}, {"g-drones", 960, 96}});
    Quenda::Entity* head = find("head");
    // Held by reference because the segment is read after its removal; the same goes for the group
    // node below.
    RefPtr<Quenda::Entity> segment(find("segment"));
    ASSERT_TRUE(head && segment);
    RefPtr<engine::Node> crawlerNode(head->getComponent<GroupComponent>()->getGroupNode());
    d->removeEntity(head);
    // No step has run since the removal, so the leader's removal itself must mark the other member
    // and detach the node.
    EXPECT_TRUE(segment->isDeleted());
    EXPECT_EQ(crawlerNode->getParent(), nullptr);
    // Again, or a member after it: nothing more happens.
    d->removeEntity(head);
    // Both repeated removals come before the step, while head, which the test does not hold, is
    // still there to be passed.
    d->removeEntity(segment.get());
    director.step(2);

    RefPtr<Quenda::Entity> right(find("right"));
    Quenda::Entity* left = find("left");
    RefPtr<GroupMembers> members(left->getComponent<GroupComponent>()->getMembers());
    engine::Node* dronesNode = left->getComponent<GroupComponent>()->getGroupNode();
    d->removeEntity(right.get());
    EXPECT_TRUE(right->isDeleted());
    EXPECT_FALSE(left->isDeleted());
    // The member leaves the shared table at once, without waiting for a step.
    EXPECT_EQ(members->size(), 1u);
    EXPECT_EQ(members->getObject("right"), nullptr);
    EXPECT_EQ(dronesNode->getParent(), layer.get());
    // One child is left: the removed member's own node went with it, while the group node stays in
    // the layer for the other.
    EXPECT_EQ(dronesNode->getChildrenCount(), 1u);
    director.step(2);
    EXPECT_EQ(find("right"), nullptr);
    EXPECT_EQ(find("left"), left);
}

TEST_F(GroupTest, WithoutALeaderEveryMemberGoesAlone) {
    // The prototype names "nobody" as its leader and no member has that name, so the group has no
    // leader whose removal could take the others along.
    start({{"g-leaderless", 480, 96}});
    Quenda::Entity* a = find("a");
    Quenda::Entity* b = find("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getComponent<GroupComponent>()->getLeader(), nullptr);
    EXPECT_FALSE(a->getComponent<GroupComponent>()->isLeader());
    d->removeEntity(a);
    EXPECT_FALSE(b->isDeleted());
    EXPECT_EQ(b->getComponent<GroupComponent>()->getMembers()->size(), 1u);
}

// Under the sanitizers: a table or node freed under a member that still holds it would show here.
TEST_F(GroupTest, PooledMembersComeBackCleanWhicheverGoesFirst) {
    start({{"g-drones", 480, 96}, {"g-crawler", 960, 384}});
    // This reference keeps the table alive after both drones have gone, so that it can still be
    // read below.
    RefPtr<GroupMembers> kept(find("left")->getComponent<GroupComponent>()->getMembers());
    d->removeEntity(find("left"));     // the leader first
    d->removeEntity(find("segment"));  // a member before its leader
    director.step(2);
    d->removeEntity(find("head"));
    director.step(2);
    // Still usable by whoever holds it: the members left it as they went, the leader's entry stays.
    EXPECT_EQ(kept->size(), 1u);
    kept = nullptr;

    // The next group takes the pooled components.
    RefPtr<engine::Node> node;
    // Made straight from the prototype, without a level. The node is an output argument, and the
    // members must name it as their group node.
    RefPtr<GroupMembers> fresh = EntityFactory::createFromGroupPrototype("g-leaderless", node);
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->size(), 2u);
    for (const auto& [name, entity] : *fresh) {
        auto* g = entity->getComponent<GroupComponent>();
        // Anything a component kept from its earlier group would show here as an old table, node,
        // leader or name.
        EXPECT_EQ(g->getMembers(), fresh.get());
        EXPECT_EQ(g->getGroupNode(), node.get());
        EXPECT_FALSE(g->isLeader());
        EXPECT_EQ(g->getLeader(), nullptr);
        EXPECT_EQ(g->getName(), name);
    }
    for (const auto& [name, entity] : *fresh) d->removeEntity(entity.get());
    director.step(2);
}

TEST(GroupComponent, AnOffsetThatIsNotTwoNumbersReadsZero) {
    // A plain TEST has no fixture to set the World up, so it does so itself. The components are
    // released at the end of each pass, before the World is cleaned.
    Quenda::World::getInstance();
    for (const char* offset : {"\"x\"", "[1]", "{}"}) {
        DataValue record =
            Lirana::JsonUtils::getValueFromJson(std::string(R"({"name": "n", "offset": )") + offset + "}");
        RefPtr<Quenda::Component> c = GroupComponent::inflate(record.asValueMap(), nullptr);
        auto* g = static_cast<GroupComponent*>(c.get());
        // The name still reads correctly, so a bad offset costs the offset and not the whole
        // record.
        EXPECT_EQ(g->getName(), "n");
        EXPECT_EQ(g->getOffset().x, 0) << offset;
    }
    Quenda::World::cleanInstance();
}

}  // namespace
