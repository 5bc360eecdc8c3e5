/*
 * Builds entities and groups through EntityFactory from in-memory records, then inspects the fake
 * components that come out. Records are passed directly or put into level.prototypes and
 * level.groups, where the factory finds them by name. The fixture registers the component kinds
 * and installs the level before each test, so a test supplies only data. Several checks depend on
 * state that outlives a single call: the init log, the level's name map, the world's count of
 * created entities and the factory's memory of what it has already reported.
 */
#include <gtest/gtest.h>

#include "factory_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using namespace factory_test;

// Returns a new map on each call, so one copy can be stored in the level and another serve later
// as the reference for an unchanged record.
ValueMap monsterPrototype() {
    return object({
        {"render", object({{"image", "monster.png"}})},
        {"physics", object({{"shape", "box"}})},
        {"mover", object({})},
        {"init", object({{"physics", object({{"density", 2}})}})},
    });
}

TEST_F(FactoryTest, BuildsTheDeclaredKindsAndIgnoresTheRest) {
    // Only physics qualifies. "render" and "ai" are registered kinds, but their values are a
    // string and a number instead of records; "unknown" is no kind the fixture registers.
    ValueMap prototype = object({
        {"physics", object({{"shape", "box"}})},
        {"render", "not an object"},
        {"power", object({})},  // a lookup name only
        {"unknown", object({})},
        {"ai", Value(3)},
    });
    RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(prototype);
    ASSERT_TRUE(e);
    Quenda::Map<unsigned, Quenda::Component> components;
    e->getComponents(components);
    ASSERT_EQ(components.size(), 1u);
    // The number is the one registerFake bound to the kind: 1 is physics, 5 speech, 2 ai, 3 mover.
    auto* physics = e->getComponent<FakeKind<1>>();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->settings.at("shape").asString(), "box");
    EXPECT_EQ(physics->getOwner(), e.get());
    EXPECT_FALSE(e->isActive()) << "joins the world at the next step";
    step();
    EXPECT_TRUE(e->isActive());
}

TEST_F(FactoryTest, InitPhaseRunsInTableOrderForDeclaredKindsOnly) {
    // The kinds are listed out of order on purpose. The expected sequence is neither the order
    // written here, nor the alphabetical one (decor would precede physics), nor the order of
    // registration in SetUp (timing would precede speech), so iterating over either map or the
    // registrations would fail.
    ValueMap prototype = object({
        {"decor", object({})},
        {"timing", object({})},
        {"physics", object({})},
        {"speech", object({})},
        {"animation", object({})},
        {"mover", object({})},
        {"render", object({{"image", "a.png"}})},
        {"init", object({
                     {"speech", object({{"text", "hi"}})},
                     {"decor", object({})},
                     {"physics", object({})},
                     {"timing", object({})},
                     {"animation", object({})},
                     {"ai", object({})},      // not declared
                     {"render", object({})},  // no init phase
                     {"mover", object({})},   // no init phase
                     {"power", object({})},
                 })},
    });
    ValueMap instance = object({{"x", 1}});
    RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(prototype, &instance);
    ASSERT_TRUE(e);
    EXPECT_EQ(initLog(), (std::vector<std::string>{"animation", "physics", "speech", "decor", "timing"}));
    auto* speech = e->getComponent<FakeKind<5>>();
    // The init phase receives the kind's record from inside "init", not the record the component
    // was created from.
    EXPECT_EQ(speech->initRecord.at("text").asString(), "hi");
    EXPECT_TRUE(speech->sawInstance);
    // "ai" does have an init callback in the fixture, so its absence from the log and from the
    // entity shows that an init record alone neither creates a component nor runs the callback.
    EXPECT_EQ(e->getComponent<FakeKind<2>>(), nullptr);
}

TEST_F(FactoryTest, InstanceOverrideChangesOneEntityOnly) {
    level.prototypes["monster"] = monsterPrototype();
    // The key is the kind, an underscore and the field, so "render_image" overrides "image" of the
    // "render" record.
    ValueMap instance = object({{"render_image", "angry.png"}});
    RefPtr<Quenda::Entity> plain = EntityFactory::createFromPrototype("monster");
    RefPtr<Quenda::Entity> changed = EntityFactory::createFromPrototype("monster", &instance);
    // Built without an instance after the overridden one, to show that the override did not leak
    // into what later builds read.
    RefPtr<Quenda::Entity> again = EntityFactory::createFromPrototype("monster");
    EXPECT_EQ(plain->getComponent<FakeRender>()->image, "monster.png");
    EXPECT_EQ(changed->getComponent<FakeRender>()->image, "angry.png");
    EXPECT_EQ(again->getComponent<FakeRender>()->image, "monster.png");
    EXPECT_EQ(level.prototypes["monster"], monsterPrototype()) << "the prototype record is untouched";
}

TEST_F(FactoryTest, AComponentThatFailsToInflateIsLeftOut) {
    // FakeRender::init returns false for the image "broken". The mover beside it must still be
    // attached: one failed component does not cost the entity its others.
    ValueMap prototype = object({{"render", object({{"image", "broken"}})}, {"mover", object({})}});
    RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(prototype);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getComponent<FakeRender>(), nullptr);
    EXPECT_NE(e->getComponent<FakeKind<3>>(), nullptr);
}

TEST_F(FactoryTest, TheFirstEntityNamedKeepsTheName) {
    level.prototypes["button"] = object({{"mover", object({})}});
    ValueMap named = object({{"ename", "door"}});
    RefPtr<Quenda::Entity> first = EntityFactory::createFromPrototype("button", &named);
    RefPtr<Quenda::Entity> second = EntityFactory::createFromPrototype("button", &named);
    // Both entities asked for "door"; the second is still built, but does not take the name.
    EXPECT_EQ(level.getEntityByName("door"), first.get());

    // A number is not turned into the name "5"; the entity goes unnamed.
    ValueMap notAString = object({{"ename", 5}});
    EntityFactory::createFromPrototype("button", &notAString);
    EXPECT_EQ(level.names.count("5"), 0u);

    // Nothing in TestLevel erases a name, so the map still holds the deleted entity here. The next
    // build has to notice that the holder is deleted before it takes the name over.
    first->deleteFromWorld();
    RefPtr<Quenda::Entity> third = EntityFactory::createFromPrototype("button", &named);
    EXPECT_EQ(level.getEntityByName("door"), third.get()) << "a deleted holder gives the name up";

    // registerEntityName overwrites without asking, so "door" passes from third to second. The
    // build after it must again leave a living holder in place.
    level.registerEntityName("door", second.get());  // explicit registration replaces
    EntityFactory::createFromPrototype("button", &named);
    EXPECT_EQ(level.getEntityByName("door"), second.get());
}

TEST_F(FactoryTest, UnknownPrototypeBuildsNothingAndIsReportedOnce) {
    testing_support::LogCapture log;
    EXPECT_EQ(EntityFactory::createFromPrototype("ghost"), nullptr);
    EXPECT_EQ(EntityFactory::createFromPrototype("ghost"), nullptr);
    // Zero created, not merely zero active: the lookup fails before an entity is made.
    EXPECT_EQ(world()->getEntityManager()->getTotalCreated(), 0u);
    EXPECT_EQ(log.count("ghost"), 1);

    // A complete record is not enough, because the entity's world comes from the current level.
    LevelContext::setCurrent(nullptr);
    EXPECT_EQ(EntityFactory::createFromPrototype(monsterPrototype()), nullptr) << "no level to build in";
    // Setting a level clears the memory of reported names, even when it is the same object as
    // before; that is why the next failure is logged a second time.
    LevelContext::setCurrent(&level);
    EXPECT_EQ(EntityFactory::createFromPrototype("ghost"), nullptr);
    EXPECT_EQ(log.count("ghost"), 2) << "a new level reports again";
}

ValueMap member(const std::string& name, const std::string& image = "") {
    // Without an image the member gets no render record, hence no render component and no node to
    // hang under the group's node.
    ValueMap m = object({{"group", object({{"name", name}})}});
    if (!image.empty()) m["render"] = object({{"image", image}});
    return m;
}

TEST_F(FactoryTest, GroupBuildsEveryMemberAroundItsLeader) {
    std::vector<std::string> joints;
    // Both members named by a joint must already exist when the builder runs, so joints come after
    // members. ASSERT_NE leaves only this lambda; a missing member would also show up as a gap in
    // the joints list below.
    EntityFactory::setJointBuilder([&](const ValueMap& joint, GroupMembers& members) {
        const std::string a = joint.at("a").asString(), b = joint.at("b").asString();
        ASSERT_NE(members.getObject(a), nullptr);
        ASSERT_NE(members.getObject(b), nullptr);
        joints.push_back(a + "-" + b);
    });
    level.groups["boss"] = object({
        {"leader", "head"},
        {"members", ValueVector{member("head", "head.png"), member("arm", "arm.png"), member("tail")}},
        {"joints",
         ValueVector{object({{"a", "head"}, {"b", "arm"}}), Value("skip"), object({{"a", "arm"}, {"b", "tail"}})}},
    });
    // The instance's image reaches members that have a render record. It does not give "tail" one,
    // which is why the group node ends up with two children for three members.
    ValueMap instance = object({{"render_image", "x.png"}});
    RefPtr<engine::Node> groupNode;
    RefPtr<GroupMembers> members = EntityFactory::createFromGroupPrototype("boss", groupNode, &instance);
    ASSERT_TRUE(members);
    ASSERT_TRUE(groupNode);
    ASSERT_EQ(members->size(), 3u);
    Quenda::Entity* head = members->getObject("head");
    for (const char* name : {"head", "arm", "tail"}) {
        auto* group = members->getObject(name)->getComponent<FakeGroup>();
        // Every member shares the same GroupMembers object and the same node, and knows the leader
        // entity; only "head" is told that it is the leader itself.
        EXPECT_EQ(group->members, members) << name;
        EXPECT_EQ(group->groupNode, groupNode.get()) << name;
        EXPECT_EQ(group->isLeader, std::string(name) == "head") << name;
        EXPECT_EQ(group->leaderEntity, head) << name;
    }
    ASSERT_EQ(groupNode->getChildrenCount(), 2u) << "only members with a render component";
    EXPECT_EQ(groupNode->getChildren()[0], head->getComponent<FakeRender>()->node);
    EXPECT_EQ(head->getComponent<FakeRender>()->image, "x.png") << "every member gets the instance record";
    // The string between the two joint records is passed over without stopping the one after it.
    EXPECT_EQ(joints, (std::vector<std::string>{"head-arm", "arm-tail"}));
}

TEST_F(FactoryTest, GroupWhoseLeaderNamesNoMemberHasNoLeader) {
    // The empty string stands for a group with no "leader" key at all. The member named "" is
    // there to catch a missing leader being read as an empty name and matched to it.
    for (const char* leader : {"nobody", ""}) {
        ValueMap group = object({{"members", ValueVector{member("a"), member("b"), member("")}}});
        if (*leader) group["leader"] = leader;
        RefPtr<engine::Node> node;
        RefPtr<GroupMembers> members = EntityFactory::createFromGroupPrototype(group, node);
        ASSERT_TRUE(members);
        for (const auto& [name, entity] : *members) {
            auto* g = entity->getComponent<FakeGroup>();
            // leaderEntity is null by default, so this flag is what proves that setLeaderEntity
            // was called with null.
            EXPECT_TRUE(g->leaderSet);
            EXPECT_EQ(g->leaderEntity, nullptr) << "leader \"" << leader << "\"";
            EXPECT_FALSE(g->isLeader);
        }
    }
}

TEST_F(FactoryTest, ALaterMemberWithTheSameNameReplacesTheEarlier) {
    ValueMap group =
        object({{"leader", "twin"}, {"members", ValueVector{member("twin", "1.png"), member("twin", "2.png")}}});
    RefPtr<engine::Node> node;
    RefPtr<GroupMembers> members = EntityFactory::createFromGroupPrototype(group, node);
    // Members are keyed by name, so two records called "twin" leave one entry, holding the entity
    // built last.
    ASSERT_EQ(members->size(), 1u);
    EXPECT_EQ(members->getObject("twin")->getComponent<FakeRender>()->image, "2.png");
}

TEST_F(FactoryTest, BadGroupsBuildNothing) {
    struct Case {
        const char* name;
        ValueMap group;
    };
    // Each case puts a good member before the bad one. With the count of created entities at zero,
    // this shows that the whole member list is checked before anything is built.
    const std::vector<Case> cases = {
        {"member without group", object({{"members", ValueVector{member("a"), object({{"mover", object({})}})}}})},
        {"group member not an object", object({{"members", ValueVector{member("a"), object({{"group", "a"}})}}})},
        {"member not a record", object({{"members", ValueVector{member("a"), Value(4)}}})},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        // Starts out non-null so that the check below proves a failed build resets the caller's
        // node.
        RefPtr<engine::Node> node = engine::Node::create();
        EXPECT_EQ(EntityFactory::createFromGroupPrototype(c.group, node), nullptr) << c.name;
        EXPECT_EQ(node, nullptr) << c.name;
        EXPECT_EQ(world()->getEntityManager()->getTotalCreated(), 0u) << c.name;
        EXPECT_EQ(log.count("data error"), 1) << c.name;
        // Errors are reported once, so the memory is cleared to let the next case log its own.
        EntityFactory::forgetReportedErrors();
    }

    testing_support::LogCapture log;
    RefPtr<engine::Node> node;
    EXPECT_EQ(EntityFactory::createFromGroupPrototype("missing", node), nullptr);
    EXPECT_EQ(EntityFactory::createFromGroupPrototype("missing", node), nullptr);
    EXPECT_EQ(log.count("missing"), 1);
}

TEST_F(FactoryTest, GroupComponentThatCannotBeBuiltAbandonsTheGroup) {
    // Replaces the fixture's "group" kind with one that yields null when the record has no name.
    // TearDown resets the registrations, so this stays within the test.
    ComponentRegistry::registerKind("group", FakeGroup::classId(), [](const ValueMap& r, const ValueMap*) {
        return r.count("name") ? FakeGroup::create(r) : nullptr;
    });
    // The second member passes the record check, since its "group" is an object, and fails only
    // when the component is built. By then "a" already exists and has to be taken back.
    ValueMap group = object({{"members", ValueVector{member("a"), object({{"group", object({})}})}}});
    RefPtr<engine::Node> node;
    EXPECT_EQ(EntityFactory::createFromGroupPrototype(group, node), nullptr);
    // Entities join the world at a step, so without this one the active count would be zero even
    // if "a" had been left behind.
    step();
    EXPECT_EQ(world()->getEntityManager()->getActiveEntityCount(), 0u) << "the members built so far are removed";
}

}  // namespace
