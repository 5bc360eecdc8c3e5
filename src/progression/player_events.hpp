#pragma once

#include <string>

#include "data/data_enums.hpp"

// A monster died by the hero's doing: what it was and how (missions and achievements count these).
struct MonsterKilledEvent {
    std::string monsterName;
    bool walking = false;
    bool jumping = false;
    bool stomping = false;
    bool shooting = false;
    // Ice when it was frozen, Vacuum in the grinder, Spinach when the hero is giant, Hollow when invisible.
    PickupClass pickupClass = PickupClass::None;
};

// A shuriken thrown or a shop item used.
struct PickupUsedEvent {
    PickupClass pickupClass = PickupClass::None;
    bool walking = false;
    bool jumping = false;
    bool stomping = false;
    bool shooting = false;
};

// A door or portal passed, by its object name (missions look for names such as "portal").
struct ObjectFoundEvent {
    std::string objectName;
};
