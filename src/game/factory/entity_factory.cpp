/*
 * Turns prototype and group records into live entities. The overloads taking a name look the
 * record up through the current LevelContext and pass it to the code that builds from a record. A
 * group's members are checked first, then each goes through createFromPrototype() like a single
 * entity, and afterwards they are tied together by leader and joints. The joint builder and the
 * set of faults already reported are shared by all calls. Without a current level context no
 * entity is built.
 */
#include "game/factory/entity_factory.hpp"

#include <set>
#include <utility>
#include <vector>

#include "data/data_error.hpp"
#include "engine/scene/node.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/level_context.hpp"
#include "quenda/component.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"

namespace {

// Empty until setJointBuilder() is called; until then groups are built and their joint records are
// passed over.
EntityFactory::JointBuilder g_jointBuilder;
std::set<std::string> g_reported;

// One line per fault and level, so a spawner retrying a broken prototype does not flood the log.
void reportOnce(const std::string& file, const std::string& field, const std::string& reason) {
    // The line breaks keep the three parts apart, so "ab" with "c" and "a" with "bc" count as
    // different faults. insert() answers false in `second` when the same key is already there.
    if (!g_reported.insert(file + '\n' + field + '\n' + reason).second) return;
    reportDataError(file, field, reason);
}

const char* const INDEX = "index.edt";

const std::string ENAME = "ename";
const std::string LEADER = "leader";
const std::string MEMBERS = "members";
const std::string JOINTS = "joints";

engine::RefPtr<GroupMembers> buildGroup(const engine::ValueMap& group, const std::string& label,
                                        engine::RefPtr<engine::Node>& groupNode, const engine::ValueMap* instance);

}  // namespace

engine::RefPtr<Quenda::Entity> EntityFactory::createFromPrototype(const std::string& name,
                                                                  const engine::ValueMap* instance) {
    LevelContext* context = LevelContext::getCurrent();
    const engine::ValueMap* prototype = context ? context->findPrototype(name) : nullptr;
    if (!prototype) {
        reportOnce(INDEX, "prototypes." + name, context ? "no such prototype" : "no level to build in");
        return nullptr;
    }
    return createFromPrototype(*prototype, instance);
}

// Works in two passes over the components, because the record's own order says nothing about which
// component needs which. The first pass inflates and attaches, the second runs the init functions
// once all components are present.
engine::RefPtr<Quenda::Entity> EntityFactory::createFromPrototype(const engine::ValueMap& prototype,
                                                                  const engine::ValueMap* instance) {
    LevelContext* context = LevelContext::getCurrent();
    Quenda::World* world = context ? context->getEntityWorld() : nullptr;
    if (!world) {
        reportOnce("prototype record", "", "no level to build in");
        return nullptr;
    }
    engine::RefPtr<Quenda::Entity> entity = world->createEntity();
    if (!entity) return nullptr;

    const engine::ValueMap* init = nullptr;
    std::vector<std::pair<const ComponentRegistry::Kind*, Quenda::Component*>> built;
    for (const auto& [key, value] : prototype) {
        if (!value.isMap()) continue;
        if (key == ComponentRegistry::INIT) {
            // Only remembered here: "init" may turn up before the components it configures.
            init = &value.asValueMap();
            continue;
        }
        const ComponentRegistry::Kind* kind = ComponentRegistry::find(key);
        // Unknown keys, kinds that may not be declared and kinds without an inflate function are
        // skipped without a report. A key such as "power" is therefore ignored, even when its
        // value is a map.
        if (!kind || !kind->declarable || !kind->inflate) continue;
        engine::RefPtr<Quenda::Component> component = kind->inflate(value.asValueMap(), instance);
        // An inflate function may decline by returning null; the entity is then built without that
        // component.
        if (!component) continue;
        entity->addComponent(component);
        // The kind is stored as a pointer into the registry table, which lets the init phase match
        // by address. Registrations must therefore not be reset while an entity is being built.
        built.emplace_back(kind, component.get());
    }

    if (init) {
        // In table order: one kind's set-up may need another's (a body needs the render node).
        for (const auto& kind : ComponentRegistry::kinds()) {
            if (!kind.initPhase || !kind.initPrototype) continue;
            auto it = init->find(kind.name);
            // An init entry for a kind that was not built has no effect, since the loop below
            // finds no match for it.
            if (it == init->end() || !it->second.isMap()) continue;
            for (const auto& [builtKind, component] : built) {
                // Still attached: an inflate or earlier init step may have replaced it.
                if (builtKind == &kind && component->getOwner() == entity.get())
                    kind.initPrototype(component, it->second.asValueMap(), instance);
            }
        }
    }

    // Joining comes after the init phase, so the entity enters the world with its components
    // already set up.
    entity->addToWorld();

    if (instance) {
        auto it = instance->find(ENAME);
        if (it != instance->end() && it->second.isString()) registerNameIfFree(it->second.asString(), entity.get());
    }
    return entity;
}

void EntityFactory::registerNameIfFree(const std::string& name, Quenda::Entity* entity) {
    LevelContext* context = LevelContext::getCurrent();
    if (!context || !entity) return;
    Quenda::Entity* holder = context->getEntityByName(name);
    // A holder marked deleted gives up its name, so an entity created later can take it over.
    if (holder && !holder->isDeleted()) return;
    context->registerEntityName(name, entity);
}

engine::RefPtr<GroupMembers> EntityFactory::createFromGroupPrototype(const std::string& name,
                                                                     engine::RefPtr<engine::Node>& groupNode,
                                                                     const engine::ValueMap* instance) {
    // Cleared before the lookup, so a caller passing in an old node does not keep it when the
    // group is unknown.
    groupNode = nullptr;
    LevelContext* context = LevelContext::getCurrent();
    const engine::ValueMap* group = context ? context->findGroupPrototype(name) : nullptr;
    if (!group) {
        reportOnce(INDEX, "groups." + name, context ? "no such group" : "no level to build in");
        return nullptr;
    }
    return buildGroup(*group, "group " + name, groupNode, instance);
}

engine::RefPtr<GroupMembers> EntityFactory::createFromGroupPrototype(const engine::ValueMap& group,
                                                                     engine::RefPtr<engine::Node>& groupNode,
                                                                     const engine::ValueMap* instance) {
    return buildGroup(group, "group record", groupNode, instance);
}

void EntityFactory::setJointBuilder(JointBuilder builder) { g_jointBuilder = std::move(builder); }

void EntityFactory::forgetReportedErrors() { g_reported.clear(); }

namespace {

// Builds all members or returns null. The group record is read by reference throughout, so it must
// stay unchanged until the call returns.
engine::RefPtr<GroupMembers> buildGroup(const engine::ValueMap& group, const std::string& label,
                                        engine::RefPtr<engine::Node>& groupNode, const engine::ValueMap* instance) {
    groupNode = nullptr;
    auto stringAt = [&](const std::string& key) {
        auto it = group.find(key);
        // A missing or non-string leader becomes an empty string, which the code below treats as a
        // group without a leader.
        return it != group.end() && it->second.isString() ? it->second.asString() : std::string();
    };
    auto listAt = [&](const std::string& key) -> const engine::ValueVector& {
        auto it = group.find(key);
        return it != group.end() ? it->second.asValueVector() : engine::Value::Null.asValueVector();
    };
    const std::string leader = stringAt(LEADER);
    const engine::ValueVector& members = listAt(MEMBERS);
    const engine::ValueVector& joints = listAt(JOINTS);

    // Checked before anything is built, so a bad member leaves no half group behind.
    for (size_t i = 0; i < members.size(); ++i) {
        const engine::ValueMap& member = members[i].asValueMap();
        auto it = member.find(ComponentRegistry::GROUP);
        if (!members[i].isMap() || it == member.end() || !it->second.isMap()) {
            reportOnce(label, "members." + std::to_string(i), "a member needs a \"group\" component");
            return nullptr;
        }
    }

    engine::RefPtr<GroupMembers> map = GroupMembers::create();
    engine::RefPtr<engine::Node> node = engine::Node::create();
    // Both names are in the fixed table, so these pointers are not null; whether a module has
    // registered is told by classId.
    const ComponentRegistry::Kind* groupKind = ComponentRegistry::find(ComponentRegistry::GROUP);
    const ComponentRegistry::Kind* renderKind = ComponentRegistry::find(ComponentRegistry::RENDER);
    std::vector<engine::RefPtr<Quenda::Entity>> built;
    std::vector<GroupMembership*> memberships;

    for (size_t i = 0; i < members.size(); ++i) {
        // Every member gets the same instance record. If it carries an "ename", the first member
        // takes that name and later ones leave it with that member while it lives.
        engine::RefPtr<Quenda::Entity> entity = EntityFactory::createFromPrototype(members[i].asValueMap(), instance);
        Quenda::Component* component =
            entity && groupKind->classId ? entity->getComponentByClass(groupKind->classId) : nullptr;
        auto* membership = dynamic_cast<GroupMembership*>(component);
        // One test covers several failures: no entity, no registered "group" class, no such
        // component, or a component that does not implement GroupMembership. dynamic_cast turns a
        // null pointer into null.
        if (!membership) {
            reportOnce(label, "members." + std::to_string(i), "its \"group\" component was not built");
            // Members built so far have already joined the world, so each must be deleted along
            // with the current one. groupNode is still null at this point.
            for (auto& e : built) e->deleteFromWorld();
            if (entity) entity->deleteFromWorld();
            return nullptr;
        }
        built.push_back(entity);
        memberships.push_back(membership);

        const std::string memberName = membership->getMemberName();
        map->setObject(memberName, entity);
        membership->setGroup(map, node.get());
        // The test for an empty leader keeps a member with an empty name from being marked as
        // leader.
        membership->setLeaderMember(!leader.empty() && memberName == leader);
        if (renderKind->classId && renderKind->nodeOf) {
            Quenda::Component* render = entity->getComponentByClass(renderKind->classId);
            engine::Node* renderNode = render ? renderKind->nodeOf(render) : nullptr;
            if (renderNode) {
                // Holds a reference across the move: removing the node from its old parent could
                // otherwise drop the last one and destroy it before addChild().
                engine::RefPtr<engine::Node> keep(renderNode);
                if (renderNode->getParent()) renderNode->removeFromParentAndCleanup(false);
                node->addChild(keep);
            }
        }
    }

    // Needs a second pass, since the leader may be listed last. With members "tail" then "head"
    // and leader "head", the map has no "head" yet while "tail" is being built.
    Quenda::Entity* leaderEntity = leader.empty() ? nullptr : map->getObject(leader);
    for (GroupMembership* membership : memberships) membership->setLeaderEntity(leaderEntity);

    // Joints come after all members, as a joint record is resolved through the complete member
    // map. Entries that are not maps are skipped.
    if (g_jointBuilder)
        for (const auto& joint : joints)
            if (joint.isMap()) g_jointBuilder(joint.asValueMap(), *map);

    // The caller's node is set only on success, together with the returned map.
    groupNode = std::move(node);
    return map;
}

}  // namespace
