#pragma once

#include <optional>

#include "data/data_enums.hpp"

class b2Body;
class GameDriver;
class PickupProperty;

namespace Quenda {
class Entity;
}

// Pickups the hero collects and shop items he uses.
class PickupRules {
public:
    // The pickup's effect by its class, its leftover, then its removal. The contact rule cleared the
    // body's link first, so it is caught once.
    static void onCatchGold(GameDriver& driver, Quenda::Entity* pickup, b2Body* body);
    // The item's effect by its class, then "pickup used" is reported. False, reporting nothing, for a
    // class that does nothing or a bomb the locked controls stop.
    static bool usePickup(GameDriver& driver, const PickupProperty* item);
    // The shop item a Power pickup of that power class uses; none for a power it grants itself.
    static std::optional<PickupClass> shopItemFor(PowerClass powerClass);
};
