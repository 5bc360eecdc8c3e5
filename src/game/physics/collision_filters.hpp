#pragma once

#include <box2d/b2_fixture.h>

#include <cstdint>

#include "data/data_enums.hpp"

// Category and mask bits of every body the code builds; prototype fixtures take theirs from data.
namespace CollisionFilters {

constexpr uint16_t bit(PhysicsBit b) { return static_cast<uint16_t>(b); }
constexpr uint16_t PLATFORM = bit(PhysicsBit::Platform);
constexpr uint16_t CHARACTER = bit(PhysicsBit::Character);
constexpr uint16_t MONSTER = bit(PhysicsBit::Monster);
constexpr uint16_t PICKUP = bit(PhysicsBit::Pickup);
constexpr uint16_t BULLET = bit(PhysicsBit::Bullet);

inline b2Filter make(uint16_t category, uint16_t mask, int16_t group = 0) {
    b2Filter f;
    f.categoryBits = category;
    f.maskBits = mask;
    f.groupIndex = group;
    return f;
}

// Bullets never touch the hero through the physics world.
inline b2Filter character() { return make(CHARACTER, PLATFORM | MONSTER | PICKUP); }
inline b2Filter platform() { return make(PLATFORM, CHARACTER | MONSTER | BULLET); }
// Anchor bodies only hold joints.
inline b2Filter anchor() { return make(0, 0); }
inline b2Filter boxDefault() { return b2Filter(); }

}  // namespace CollisionFilters
