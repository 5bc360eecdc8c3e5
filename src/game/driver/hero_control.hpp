#pragma once

#include <box2d/b2_math.h>

#include <vector>

#include "engine/base/ref.hpp"
#include "game/driver/move_direction.hpp"
#include "quenda/entity.hpp"

class b2Body;

// The hero's control fields: what the player asked and what the contact rules counted.
struct HeroControl {
    MoveDirection direction = MoveDirection::NONE;
    int groundContacts = 0;
    int wallContacts = 0;
    bool wallOnLeft = false;
    float airTime = 0;
    bool jumping = false;
    bool doubleJumped = false;
    // Bodies under the feet that carry the hero, one entry per contact; the latest carries.
    std::vector<b2Body*> carriers;
    // The conveyor under the feet and the contact that put it there.
    engine::RefPtr<Quenda::Entity> conveyor;
    const void* conveyorContact = nullptr;
    float lastLandingHeight = 0;

    b2Body* carrier() const { return carriers.empty() ? nullptr : carriers.back(); }
    void dropCarrier(b2Body* body) {
        for (auto it = carriers.end(); it != carriers.begin();) {
            --it;
            if (*it == body) {
                carriers.erase(it);
                return;
            }
        }
    }
    void reset() { *this = HeroControl(); }
};
