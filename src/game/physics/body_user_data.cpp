/*
 * Packs a body's owner, either an integer tag or an entity pointer, into the one integer Box2D
 * keeps for each body, and unpacks it again. The two low bits say which kind it is; applyTo writes
 * them and of reads them back. Fixture tags are stored plain, without those bits.
 */
#include "game/physics/body_user_data.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "engine/base/log.hpp"

namespace {
constexpr uintptr_t KIND_MASK = 3;
constexpr uintptr_t TAG_BITS = 1;
constexpr uintptr_t ENTITY_BITS = 2;
}  // namespace

BodyUserData BodyUserData::fromTag(int tag) {
    BodyUserData d;
    d._kind = Kind::TAG;
    d._tag = tag;
    return d;
}

BodyUserData BodyUserData::fromEntity(Quenda::Entity* entity) {
    BodyUserData d;
    if (!entity) return d;
    d._kind = Kind::ENTITY;
    d._entity = entity;
    return d;
}

void BodyUserData::applyTo(b2Body* body) const {
    if (!body) return;
    uintptr_t bits = 0;
    switch (_kind) {
        case Kind::NONE: break;
        // The shift makes room for the kind: tag 5 becomes 5 * 4 + 1 = 21, and 21 >> 2 gives 5
        // back. Going through uint32_t keeps a negative tag from being sign-extended.
        case Kind::TAG: bits = (static_cast<uintptr_t>(static_cast<uint32_t>(_tag)) << 2) | TAG_BITS; break;
        case Kind::ENTITY: {
            auto p = reinterpret_cast<uintptr_t>(_entity);
            // The kind takes the two low bits, so the address must be a multiple of 4; otherwise
            // bits stays 0 and the body reads back as NONE.
            if (p & KIND_MASK) {
                engine::logError("physics: entity pointer not aligned for body user data; body left without owner");
                break;
            }
            bits = p | ENTITY_BITS;
            break;
        }
    }
    body->GetUserData().pointer = bits;
}

BodyUserData BodyUserData::of(const b2Body* body) {
    if (!body) return {};
    uintptr_t bits = const_cast<b2Body*>(body)->GetUserData().pointer;
    switch (bits & KIND_MASK) {
        case TAG_BITS: return fromTag(static_cast<int>(static_cast<uint32_t>(bits >> 2)));
        case ENTITY_BITS: return fromEntity(reinterpret_cast<Quenda::Entity*>(bits & ~KIND_MASK));
        default: return {};
    }
}

void setFixtureTag(b2Fixture* fixture, int tag) {
    if (fixture) fixture->GetUserData().pointer = static_cast<uintptr_t>(static_cast<uint32_t>(tag));
}

int getFixtureTag(const b2Fixture* fixture) {
    if (!fixture) return 0;
    return static_cast<int>(static_cast<uint32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer));
}
