/*
 * Supplies the fake components, the level and the registrations that the factory tests build
 * against. SetUp registers each kind with a create callback and, where a test needs it, an init
 * callback or a way to reach its scene node; the factory works through these. TestLevel answers
 * lookups from plain maps that the tests fill. What the callbacks were given is kept in component
 * fields and in one shared log, which SetUp clears.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/scene/node.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/component_utils.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/factory/group_membership.hpp"
#include "game/factory/level_context.hpp"
#include "quenda/component.hpp"
#include "quenda/world.hpp"

namespace factory_test {

using engine::RefPtr;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// What init-phase calls saw, in order.
inline std::vector<std::string>& initLog() {
    // A local static in an inline function is one object for the whole program, so the callbacks
    // and the tests see the same log.
    static std::vector<std::string> log;
    return log;
}

// A field read the way components read them: the instance's override key wins.
inline std::string readString(const ValueMap& record, const ValueMap* instance, const std::string& kind,
                              const std::string& field) {
    if (instance) {
        // For kind "render" and field "image" the key is "render_image".
        auto it = instance->find(kind + "_" + field);
        if (it != instance->end()) return it->second.asString();
    }
    auto it = record.find(field);
    // A missing field reads as an empty string, the same as a field set to "".
    return it == record.end() ? std::string() : it->second.asString();
}

class FakeRender : public Quenda::Component {
    QUENDA_CLASS_NAME(FakeRender)
public:
    static RefPtr<FakeRender> create(const ValueMap& record, const ValueMap* instance) {
        return createPooled<FakeRender>(record, instance);
    }
    bool init(const ValueMap& record, const ValueMap* instance) {
        image = readString(record, instance, "render", "image");
        node = engine::Node::create();
        // The image "broken" is the tests' switch for a component that fails to initialise.
        return image != "broken";
    }
    // Releases the scene node, so that a component waiting in the pool does not keep it alive.
    void onIntoPool() override { node = nullptr; }
    std::string image;
    RefPtr<engine::Node> node;
};

// Stands for any kind with an init phase; N gives each kind its own class.
template <int N>
class FakeKind : public Quenda::Component {
    QUENDA_CLASS_NAME(FakeKind)
public:
    static RefPtr<FakeKind> create(const ValueMap& record) { return createPooled<FakeKind>(record); }
    bool init(const ValueMap& record) {
        settings = record;
        return true;
    }
    // settings is the record the component was created from; initRecord is the kind's record under
    // "init" and stays empty if that phase never ran.
    ValueMap settings, initRecord;
    bool sawInstance = false;
};

class FakeGroup : public Quenda::Component, public GroupMembership {
    QUENDA_CLASS_NAME(FakeGroup)
public:
    static RefPtr<FakeGroup> create(const ValueMap& record) { return createPooled<FakeGroup>(record); }
    bool init(const ValueMap& record) {
        name = readString(record, nullptr, "group", "name");
        return true;
    }
    void onIntoPool() override {
        // Drops the shared member list, so that a pooled component does not hold on to its old
        // group.
        members = nullptr;
        leaderEntity = nullptr;
    }
    std::string getMemberName() const override { return name; }
    void setGroup(const RefPtr<GroupMembers>& m, engine::Node* node) override {
        members = m;
        groupNode = node;
    }
    void setLeaderMember(bool leader) override { isLeader = leader; }
    void setLeaderEntity(Quenda::Entity* leader) override {
        leaderEntity = leader;
        // Tells a call with a null leader from no call at all.
        leaderSet = true;
    }

    std::string name;
    RefPtr<GroupMembers> members;
    // Not owned: usable only while someone else, in the tests the caller's RefPtr, keeps the node.
    engine::Node* groupNode = nullptr;
    bool isLeader = false, leaderSet = false;
    Quenda::Entity* leaderEntity = nullptr;
};

class TestLevel : public LevelContext {
public:
    Quenda::World* getEntityWorld() override { return Quenda::World::getInstance(); }
    const ValueMap* findPrototype(const std::string& name) override {
        auto it = prototypes.find(name);
        // Points into the level's own map, so it stays valid until that entry is erased, and a
        // change made through the map shows in it.
        return it == prototypes.end() ? nullptr : &it->second;
    }
    const ValueMap* findGroupPrototype(const std::string& name) override {
        auto it = groups.find(name);
        return it == groups.end() ? nullptr : &it->second;
    }
    Quenda::Entity* getEntityByName(const std::string& name) override {
        auto it = names.find(name);
        return it == names.end() ? nullptr : it->second.get();
    }
    // Replaces any earlier holder. Keeping a name with its first entity is left to the factory.
    void registerEntityName(const std::string& name, Quenda::Entity* entity) override { names[name] = entity; }

    std::map<std::string, ValueMap> prototypes, groups;
    // Holds references, so a deleted entity can still be looked up here until its name is
    // overwritten or TearDown clears the map.
    std::map<std::string, RefPtr<Quenda::Entity>> names;
};

template <int N>
void registerFake(const char* kind, bool withInit) {
    // Left empty when withInit is false, which registers the kind without an init phase.
    ComponentRegistry::InitPrototype init;
    if (withInit)
        init = [kind](Quenda::Component* c, const ValueMap& record, const ValueMap* instance) {
            // The cast relies on the kind being registered with this same class's id below. The
            // lambda captures kind as a bare pointer, so it must outlive the registration; the
            // calls in SetUp pass string literals.
            auto* fake = static_cast<FakeKind<N>*>(c);
            fake->initRecord = record;
            fake->sawInstance = instance != nullptr;
            initLog().push_back(kind);
        };
    ComponentRegistry::registerKind(
        kind, FakeKind<N>::classId(),
        [](const ValueMap& record, const ValueMap*) { return FakeKind<N>::create(record); }, init);
}

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // World, registrations and component utilities are global, so they are reset here as well
        // as in TearDown; a test does not depend on what ran before it.
        Quenda::World::cleanInstance();
        ComponentRegistry::resetRegistrations();
        ComponentUtils::freeInstance();
        initLog().clear();
        ComponentRegistry::registerKind("render", FakeRender::classId(),
                                        [](const ValueMap& r, const ValueMap* i) { return FakeRender::create(r, i); });
        // Gives the factory the render component's node, which it needs to place group members
        // under the group's node.
        ComponentRegistry::registerNodeOf("render",
                                          [](Quenda::Component* c) { return static_cast<FakeRender*>(c)->node.get(); });
        ComponentRegistry::registerKind("group", FakeGroup::classId(),
                                        [](const ValueMap& r, const ValueMap*) { return FakeGroup::create(r); });
        // Tests fetch components by these numbers, so renumbering a kind means changing them there
        // too.
        registerFake<0>("animation", true);
        registerFake<1>("physics", true);
        registerFake<2>("ai", true);
        registerFake<3>("mover", false);
        registerFake<4>("timing", true);
        registerFake<5>("speech", true);
        registerFake<6>("decor", true);
        LevelContext::setCurrent(&level);
    }
    void TearDown() override {
        // The level is a member of the fixture and dies with it, so the global pointer to it must
        // go first.
        LevelContext::setCurrent(nullptr);
        // A test's joint builder may capture its local variables by reference, and those are gone
        // by now.
        EntityFactory::setJointBuilder({});
        // Releases the level's entities before the world they belong to is cleaned up.
        level.names.clear();
        ComponentUtils::freeInstance();
        Quenda::World::cleanInstance();
        ComponentRegistry::resetRegistrations();
    }
    Quenda::World* world() { return Quenda::World::getInstance(); }
    // One update of a sixtieth of a second, enough for new entities to become active.
    void step() { world()->update(1.0f / 60); }

    TestLevel level;
};

inline ValueMap object(std::initializer_list<std::pair<const std::string, Value>> members) { return ValueMap(members); }

}  // namespace factory_test
