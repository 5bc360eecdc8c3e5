#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "game/components/command_listener_protocol.hpp"
#include "game/factory/group_membership.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/component.hpp"

// An entity's body. The body lives as long as the component: it goes (with its anchor bodies) when the
// component is re-initialised, returns to its pool or is destroyed. Work that would touch a locked world
// waits in the physics world's deferred queue.
class PhysicsComponent : public Quenda::Component, public CommandListenerProtocol {
    QUENDA_CLASS_NAME(PhysicsComponent)
public:
    static constexpr const char* KIND = "physics";

    // A component around the body (null while its body is still to be built).
    static engine::RefPtr<PhysicsComponent> create(b2Body* body);
    bool init(b2Body* body);
    ~PhysicsComponent() override;
    void onIntoPool() override;

    // From the prototype's "physics" record, in the current physics world.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // The "physics" member of the prototype's "init" record, once all components are attached.
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    // A joint between the group members named "a" and "b"; none when either is missing or has no body.
    // While the world is locked or a member's body is still to be built, it is made from the queue.
    static b2Joint* createJoint(const DataMap& record, GroupMembers& members);
    // Registers the "physics" kind and the group joint builder.
    static void registerKind();

    // Null when there is none or its world is gone.
    b2Body* getBody() const;
    void destroyBody();
    // Enables or disables the body, deferred while the world is locked.
    void setBodyEnabled(bool enabled);
    // Moves the body (metres, radians), deferred while the world is locked; a position that is not finite
    // or out of range is reported and ignored.
    void setBodyTransform(const b2Vec2& position, float angle);

    const b2Vec2& getLastPosition() const { return _lastPosition; }
    void setLastPosition(const b2Vec2& p) { _lastPosition = p; }
    bool isUpdatingAngle() const { return _updatingAngle; }
    void setUpdatingAngle(bool v) { _updatingAngle = v; }
    bool isAlwaysActive() const { return _alwaysActive; }
    void setAlwaysActive(bool v) { _alwaysActive = v; }

private:
    friend class Quenda::Component;
    PhysicsComponent() = default;
    void attachBody(b2Body* body);
    // The body's world unless it is gone or being destroyed.
    PhysicsWorld* liveWorld() const;
    void registerCommands();
    // Runs `work` now or, while the world is locked or a deferred build is pending, after it.
    void whenReady(std::function<void(PhysicsComponent&)> work);

    b2Body* _body = nullptr;
    engine::WeakRef<PhysicsWorld> _world;
    b2Vec2 _lastPosition{0, 0};
    bool _updatingAngle = false;
    bool _alwaysActive = false;
    bool _buildPending = false;
    // Changes whenever the component is pooled, so deferred work for its previous life is dropped.
    unsigned _generation = 0;
};
