/*
 * Ties a Box2D body to a pooled component and keeps body changes out of a running step. A
 * prototype is inflated first, which builds the body at once or queues the build if the world is
 * locked, and then initialised, which attaches the owner's user data and the anchors. Later
 * changes pass through whenReady, which picks between running now and queueing. Queued work
 * carries the generation it was made in, so it is dropped once the component has gone back to the
 * pool.
 */
#include "game/physics/physics_component.hpp"

#include <cmath>

#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_anchors.hpp"
#include "game/physics/physics_body_builder.hpp"
#include "game/physics/physics_joints.hpp"
#include "game/physics/physics_shapes.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {
const std::string LABEL = "prototype physics";
}

engine::RefPtr<PhysicsComponent> PhysicsComponent::create(b2Body* body) { return createPooled<PhysicsComponent>(body); }

// Passing the body already held keeps it; any other value, null included, destroys the old body
// before the new one is attached.
bool PhysicsComponent::init(b2Body* body) {
    if (body != getBody()) destroyBody();
    attachBody(body);
    registerCommands();
    return true;
}

PhysicsComponent::~PhysicsComponent() { destroyBody(); }

// The new generation makes work still in the queue skip itself. The command handlers capture a
// bare `this`, so they are cleared here and added again by init.
void PhysicsComponent::onIntoPool() {
    destroyBody();
    clearCommandHandlers();
    _updatingAngle = _alwaysActive = _buildPending = false;
    _lastPosition.SetZero();
    ++_generation;
}

// Overwrites the old body without destroying it, so a caller must have released that one first.
void PhysicsComponent::attachBody(b2Body* body) {
    _body = body;
    _world = body ? engine::WeakRef<PhysicsWorld>(PhysicsWorld::of(body->GetWorld())) : engine::WeakRef<PhysicsWorld>();
    _lastPosition = body ? body->GetPosition() : b2Vec2(0, 0);
}

void PhysicsComponent::registerCommands() {
    addCommandHandler("activate", [this](const DataMap&) { setBodyEnabled(true); });
    addCommandHandler("deactivate", [this](const DataMap&) { setBodyEnabled(false); });
}

PhysicsWorld* PhysicsComponent::liveWorld() const {
    PhysicsWorld* world = _world.get();
    return world && !world->isClosing() ? world : nullptr;
}

// Box2D frees its bodies with the world, so _body may dangle afterwards; reading it through here
// turns that into null.
b2Body* PhysicsComponent::getBody() const { return liveWorld() ? _body : nullptr; }

// The fields are cleared before the body is destroyed, so a second call finds nothing to do. The
// strong reference keeps the world alive until the destruction has been run or queued.
void PhysicsComponent::destroyBody() {
    b2Body* body = getBody();
    engine::RefPtr<PhysicsWorld> world(liveWorld());
    _body = nullptr;
    _world = engine::WeakRef<PhysicsWorld>();
    if (!body || !world) return;
    if (world->isLocked()) {
        // Until the queued destruction runs the body still meets others in this step; without an owner
        // or tags the contact rules pass it by instead of reaching an entity that has moved on.
        BodyUserData::none().applyTo(body);
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) setFixtureTag(f, 0);
    }
    // The queue dies with the world, so the body cannot be destroyed twice.
    world->whenUnlocked([body] { PhysicsAnchors::destroyBodyWithAnchors(body); });
}

// With no live world and no pending build the work runs at once, although there is no body, so it
// must check getBody itself. A pending build has no world of its own yet; the work joins the
// current world's queue, where the build was put earlier.
void PhysicsComponent::whenReady(std::function<void(PhysicsComponent&)> work) {
    engine::RefPtr<PhysicsWorld> world(liveWorld());
    if (!world && _buildPending) world = PhysicsWorld::getCurrent();
    if (!world) {
        work(*this);
        return;
    }
    if (!world->isLocked() && !_buildPending) {
        work(*this);
        return;
    }
    engine::RefPtr<PhysicsComponent> self(this);
    unsigned generation = _generation;
    world->defer([self, generation, work] {
        if (self->_generation == generation) work(*self);
    });
}

// The body is fetched when the work runs, not when it is queued, as it may have been built or
// destroyed in between.
void PhysicsComponent::setBodyEnabled(bool enabled) {
    whenReady([enabled](PhysicsComponent& c) {
        if (b2Body* body = c.getBody()) body->SetEnabled(enabled);
    });
}

void PhysicsComponent::setBodyTransform(const b2Vec2& position, float angle) {
    if (!PhysicsShapes::isUsable(position) || !std::isfinite(angle)) {
        reportDataError(LABEL, "position", "not finite or out of range; body not moved");
        return;
    }
    whenReady([position, angle](PhysicsComponent& c) {
        if (b2Body* body = c.getBody()) body->SetTransform(position, angle);
    });
}

// A missing "body" is refused before the locked case splits off, because a queued build can no
// longer return null to the caller. If a queued build fails, the component stays without a body;
// an immediate one that fails gives no component.
engine::RefPtr<Quenda::Component> PhysicsComponent::inflate(const DataMap& record, const DataMap* instance) {
    PhysicsWorld* world = PhysicsWorld::getCurrent();
    if (!world) {
        reportDataError(LABEL, "physics", "no physics world to build in");
        return nullptr;
    }
    const DataValue* body = ValueMapUtils::find("body", record);
    if (!body || !body->isMap()) {
        reportDataError(LABEL, "physics.body", "missing");
        return nullptr;
    }
    engine::RefPtr<PhysicsComponent> component;
    if (world->isLocked()) {
        // Built before the next step; the entity exists meanwhile without a body.
        component = create(nullptr);
        if (!component) return nullptr;
        component->_buildPending = true;
        unsigned generation = component->_generation;
        // Copies, because the caller's maps may be gone when the queue runs. hasInstance keeps
        // null apart from an empty map: the builder would apply its default instance size for the
        // latter.
        DataMap recordCopy = record;
        bool hasInstance = instance != nullptr;
        DataMap instanceCopy = instance ? *instance : DataMap();
        world->defer([component, generation, recordCopy, hasInstance, instanceCopy] {
            if (component->_generation != generation) return;
            // Cleared before the build is tried, so that later work stops waiting even if no body
            // comes of it.
            component->_buildPending = false;
            PhysicsWorld* w = PhysicsWorld::getCurrent();
            if (!w) return;
            component->attachBody(
                PhysicsBodyBuilder::build(w->getWorld(), recordCopy, hasInstance ? &instanceCopy : nullptr, LABEL));
        });
    } else {
        b2Body* built = PhysicsBodyBuilder::build(world->getWorld(), record, instance, LABEL);
        if (!built) return nullptr;
        component = create(built);
        if (!component) return nullptr;
    }
    component->_updatingAngle = ValueMapUtils::tryGetBool("updatingAngle", record, false);
    component->_alwaysActive = ValueMapUtils::tryGetBool("alwaysActive", record, false);
    return component;
}

// Goes through whenReady because the body may still be queued; the owner is also read only when
// the work runs.
void PhysicsComponent::initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance) {
    auto* physics = dynamic_cast<PhysicsComponent*>(component);
    if (!physics) return;
    DataMap initCopy = init;
    bool hasInstance = instance != nullptr;
    DataMap instanceCopy = instance ? *instance : DataMap();
    physics->whenReady([initCopy, hasInstance, instanceCopy](PhysicsComponent& c) {
        b2Body* body = c.getBody();
        if (!body) return;
        BodyUserData::fromEntity(c.getOwner()).applyTo(body);
        PhysicsAnchors::setUp(body, initCopy, hasInstance ? &instanceCopy : nullptr, LABEL);
    });
}

// Null also means that the joint was queued, not just that it could not be made.
b2Joint* PhysicsComponent::createJoint(const DataMap& record, GroupMembers& members) {
    bool pending = false;
    auto bodyOf = [&](const char* key) -> b2Body* {
        Quenda::Entity* entity = members.getObject(ValueMapUtils::tryGetString(key, record, ""));
        PhysicsComponent* physics = entity ? entity->getComponent<PhysicsComponent>() : nullptr;
        if (physics && physics->_buildPending) pending = true;
        return physics ? physics->getBody() : nullptr;
    };
    b2Body* a = bodyOf("a");
    b2Body* b = bodyOf("b");
    // A group built during a contact gets its bodies from the queue; its joints follow them there.
    PhysicsWorld* world = pending ? PhysicsWorld::getCurrent() : a ? PhysicsWorld::of(a->GetWorld()) : nullptr;
    if (world && (pending || (a && b && world->isLocked()))) {
        DataMap recordCopy = record;
        engine::RefPtr<GroupMembers> keep(&members);
        // Runs the whole function again, so both bodies are looked up afresh; `keep` holds the
        // member list until then.
        world->defer([recordCopy, keep] { createJoint(recordCopy, *keep); });
        return nullptr;
    }
    if (!a || !b) return nullptr;
    return PhysicsJoints::createFromRecord(record, a, b, "group joints");
}

void PhysicsComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &PhysicsComponent::inflate, &PhysicsComponent::initPrototype);
    EntityFactory::setJointBuilder([](const DataMap& joint, GroupMembers& members) { createJoint(joint, members); });
}
