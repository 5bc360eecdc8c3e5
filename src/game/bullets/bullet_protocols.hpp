#pragma once

#include "game/bullets/bullet_protocol.hpp"

// Straight and chasing shurikens end at their first contact of any kind.
class StraightBullet : public BulletProtocol {
public:
    using BulletProtocol::BulletProtocol;
    void beginContact(b2Contact* contact, b2Fixture* own, b2Fixture* other) override;
};

// Upward and downward shurikens bounce twice and end at their 3rd contact.
class UpwardBullet : public BulletProtocol {
public:
    using BulletProtocol::BulletProtocol;
    void beginContact(b2Contact* contact, b2Fixture* own, b2Fixture* other) override;
};

class DownwardBullet : public UpwardBullet {
public:
    using UpwardBullet::UpwardBullet;
};

// Bounces three times and ends at its 4th contact.
class BouncingBullet : public BulletProtocol {
public:
    using BulletProtocol::BulletProtocol;
    void beginContact(b2Contact* contact, b2Fixture* own, b2Fixture* other) override;
};

// The three bombs: dropped by their launcher (no start impulse), they explode at their first contact.
class IceBullet : public BulletProtocol {
public:
    using BulletProtocol::BulletProtocol;
    void start(bool facingLeft) override;
    void beginContact(b2Contact* contact, b2Fixture* own, b2Fixture* other) override;
};

class BulletProtocolFactory {
public:
    // None for None or a class without a behaviour.
    static engine::RefPtr<BulletProtocol> create(BulletClass bulletClass, Quenda::Entity* entity);
};
