#pragma once

#include <box2d/b2_fixture.h>

#include <cstdint>

// Category and mask bits of every body the code builds; prototype fixtures take theirs from data.
namespace CollisionFilters {

// Collision category bits, as data names them.
constexpr uint16_t PLATFORM = 1;
constexpr uint16_t CHARACTER = 2;
constexpr uint16_t MONSTER = 4;
constexpr uint16_t PICKUP = 8;
constexpr uint16_t BULLET = 16;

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
