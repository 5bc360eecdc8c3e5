#pragma once

#include "game/bullets/bullet_protocol.hpp"

class b2Body;

// A shuriken that turns towards the nearest monster no other chasing bullet is after, keeping its
// speed; it looks for one every frame until it has one.
class ChasingBullet : public BulletProtocol {
public:
    static constexpr int RAYS = 36;
    static constexpr float REACH = 5.0f;

    using BulletProtocol::BulletProtocol;
    ~ChasingBullet() override;

    void start(bool facingLeft) override;
    void stop() override;
    void beginContact(b2Contact* contact, b2Fixture* own, b2Fixture* other) override;

    // One frame of chasing (the scheduler calls it after `start`).
    void update(float dt);
    Quenda::Entity* getTarget() const;

private:
    // The nearest free monster on the rays, or none.
    Quenda::Entity* search(const b2Vec2& from) const;
    void steer(b2Body* body, b2Body* target) const;

    // Held once found, alive or not: a bullet whose target died flies on and looks no further.
    engine::RefPtr<Quenda::Entity> _chased;
    bool _updating = false;
};
