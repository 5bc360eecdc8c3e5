#pragma once

#include <box2d/b2_math.h>

#include "data/data_enums.hpp"
#include "engine/base/ref.hpp"

class b2Body;
class b2Contact;
class b2Fixture;
class BulletComponent;

namespace Quenda {
class Entity;
}

// A bullet's behaviour: its start impulse and what its contacts do. Contacts arrive inside the physics
// step; whatever builds or destroys a body waits for its end.
class BulletProtocol : public engine::Ref {
public:
    BulletProtocol(BulletClass bulletClass, Quenda::Entity* entity);
    ~BulletProtocol() override;

    // Binds the entity's bullet component.
    virtual void init();
    // Facing left takes the first of the class's two start impulses.
    virtual void start(bool facingLeft);
    virtual void stop();
    virtual void preSolve(b2Contact* contact, b2Fixture* own, b2Fixture* other);
    virtual void beginContact(b2Contact* contact, b2Fixture* own, b2Fixture* other);
    virtual void endContact(b2Contact* contact, b2Fixture* own, b2Fixture* other);

    BulletClass getBulletClass() const { return _class; }
    // None once the entity is deleted.
    Quenda::Entity* getEntity() const;
    // None once the component has gone back to its pool.
    BulletComponent* getComponent() const;
    int getHitCount() const { return _hits; }
    Quenda::Entity* getLastHit() const { return _lastHit.get(); }
    // True once this bullet exploded: later contacts of the same step do nothing.
    bool hasExploded() const { return _exploded; }

    // The entity's body, or none.
    b2Body* getBody() const;
    // Wakes a dynamic body and pushes it with the class's start impulse. False (a data error, reported
    // once per class) when the data index has no impulse for the class.
    bool applyStartImpulse(bool facingLeft);
    // Whether the bullet can be thrown: bombs always, other classes with a start impulse in the data
    // index (its absence is a data error, reported once per class).
    bool canStart() const;
    // Lets a missing impulse be reported again (a new level).
    static void forgetReportedErrors();

protected:
    // A monster or hazard the other fixture belongs to meets the bullet (once in a row per entity).
    void hit(b2Fixture* other);
    // Negates the vertical speed of a moving body.
    void bounce();
    // The bullet explosion where the bullet is, then the bullet goes. Once.
    void explode();
    // Bounce, hit, count; explodes once the count passes `lastSurvived`.
    void bounceHitCount(b2Fixture* other, int lastSurvived);

private:
    BulletClass _class;
    engine::WeakRef<Quenda::Entity> _entity;
    // Weak: the component holds this behaviour.
    engine::WeakRef<BulletComponent> _component;
    engine::RefPtr<Quenda::Entity> _lastHit;
    int _hits = 0;
    bool _exploded = false;
};
